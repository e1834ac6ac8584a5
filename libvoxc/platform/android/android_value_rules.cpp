/*
 * Converts annotated constants into "R.kind.name" code and, on the way, puts the resource behind
 * that name into the output. Files are searched for, copied into the resource folder and
 * remembered by path; texts are collected in the target output; themes are referred to by name
 * alone. A file value that fails a check is reported and gives null instead of code.
 * registerAndroidValueRules links each rule object to the name under which the annotation manager
 * finds it.
 */
#include "platform/android/android_value_rules.h"

#include <filesystem>
#include <regex>

#include "annotate/annotation_manager.h"
#include "backend/file_arguments.h"
#include "code/name_mangler.h"
#include "enter/target_output.h"
#include "platform/android/android_processors.h"
#include "tree/tree_maker.h"
#include "util/file_searcher.h"
#include "util/source_manager.h"
#include "util/string_escapes.h"

namespace fs = std::filesystem;

namespace voxc {

namespace {

Origin originOf(const ValueRuleContext& where) {
    SourceId source = where.source ? SourceManager::instance(where.context)->identityOf(where.source) : kNoSource;
    return Origin{source, where.range};
}

// With kind "string" and name "hello" the code is R.string.hello. Whether the resource exists is
// not checked here.
ExprPtr resourceReference(const ValueRuleContext& where, const std::string& kind, const std::string& name) {
    return TreeMaker(where.context).makeCodeText("R." + kind + "." + name, originOf(where));
}

void report(const ValueRuleContext& where, const std::string& key, FormatArgs args) {
    AnnotationManager::instance(where.context)->report(originOf(where).source, where.range, key, args);
}

// aapt takes only these names for files in resource folders.
bool isResourceFileName(const std::string& name) {
    static const std::regex allowed("[a-z_][a-z0-9_]*");
    // The whole name must match: "ic_home2" passes, while "Home" and "2x" do not.
    return std::regex_match(name, allowed);
}

}  // namespace

ExprPtr ResFileOutputRule::convertValue(const ConstValue& value, const ValueRuleContext& where) {
    std::string text = decodeStringEscapes(value.text);
    // "@icon" with the kind "drawable" becomes R.drawable.icon. This comes before the pattern and
    // the search, so neither applies to a resource named this way, and nothing is copied.
    if (!text.empty() && text[0] == '@') return resourceReference(where, kind_, text.substr(1));
    const ContextPtr& context = where.context;
    auto symbols = SymbolTable::instance(context);
    // A class may restrict its file names by a pattern. It is held against the text as given, not
    // against the path that the search finds.
    if (where.annotatedClass && where.annotatedClass->fullName) {
        auto pattern = symbols->filePatterns.find(where.annotatedClass->fullName);
        if (pattern != symbols->filePatterns.end() && !std::regex_match(text, pattern->second.pattern)) {
            report(where, "annotation.file.pattern.not-match", {pattern->second.text});
            return nullptr;
        }
    }
    // The search also gets the folder of the source file, or an empty one when there is no source.
    std::string folder = where.source ? fs::path(where.source->getPath()).parent_path().string() : std::string();
    std::string found = FileSearcher::instance(context)->search("res", folder, text);
    if (found.empty()) {
        report(where, "annotation.file.not-exists", {text});
        return nullptr;
    }
    // The key is the found path, so two spellings that lead to the same path share one copy. The
    // first use decides the name, and later variables with the same file refer to it.
    auto it = names_.find(found);
    if (it == names_.end()) {
        // The variable's name when aapt takes it; otherwise, and for a constant of no variable, a name
        // that equal files share.
        std::string name = isResourceFileName(where.outputName) ? where.outputName
                                                                : NameMangler::instance(context)->nameForFile(found);
        std::string file = fs::path(found).filename().string();
        // For "btn.9.png" the last six characters match, so the copy ends in ".9.png"; the plain
        // extension would be ".png" and the image would lose its nine-patch meaning. The length
        // test needs at least one character before the suffix.
        bool ninePatch = ninePatches_ && file.size() > 6 && file.compare(file.size() - 6, 6, ".9.png") == 0;
        std::string extension = ninePatch ? ".9.png" : fs::path(found).extension().string();
        const std::string& resources = TargetOutput::instance(context)->resourceDir;
        // Without a resource folder the copy is skipped, but the name is still remembered and the
        // reference returned.
        if (!resources.empty()) copyInto(context, found, fs::path(resources) / folder_ / (name + extension));
        it = names_.emplace(found, name).first;
    }
    return resourceReference(where, kind_, it->second);
}

ExprPtr ResStringOutputRule::convertValue(const ConstValue& value, const ValueRuleContext& where) {
    std::string text = decodeStringEscapes(value.text);
    // A constant that belongs to no variable gets a name derived from its text.
    std::string name =
        where.outputName.empty() ? NameMangler::instance(where.context)->nameForText(text) : where.outputName;
    TargetOutput::instance(where.context)->strings[""][name] = text;
    return resourceReference(where, "string", name);
}

ExprPtr ResThemeOutputRule::convertValue(const ConstValue& value, const ValueRuleContext& where) {
    return resourceReference(where, "style", decodeStringEscapes(value.text));
}

// The two drawable rules are separate objects with separate name tables, so one file used by both
// is copied into both folders. Both refer to R.drawable, because Android leaves the density
// qualifier of a folder out of the R class.
void registerAndroidValueRules(AnnotationManager& manager) {
    manager.registerValueOutputRule("@android/drawable",
                                    std::make_shared<ResFileOutputRule>("drawable", "drawable", true));
    manager.registerValueOutputRule("@android/drawable-xxh",
                                    std::make_shared<ResFileOutputRule>("drawable-xxhdpi", "drawable", true));
    manager.registerValueOutputRule("@android/string", std::make_shared<ResStringOutputRule>());
    manager.registerValueOutputRule("@android/theme", std::make_shared<ResThemeOutputRule>());
    manager.registerValueOutputRule("@android/anim", std::make_shared<ResFileOutputRule>("anim", "anim", false));
    manager.registerValueOutputRule("@android/xml", std::make_shared<ResFileOutputRule>("xml", "xml", false));
}

}  // namespace voxc
