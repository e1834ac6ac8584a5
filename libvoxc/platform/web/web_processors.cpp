/*
 * Carries page metadata, module imports, files, styles and images from annotations and constant
 * values to the web output. Metadata and imports are first stored as properties on the annotated
 * symbol, and the reference analyzer later copies them to the class that uses it. The file
 * processors copy scripts and libraries in the generate phase. The two value rules replace a
 * constant by a class name or image path and remember what they have met, so equal inputs share
 * one result.
 */
#include "platform/web/web_processors.h"

#include <filesystem>
#include <system_error>

#include "annotate/annotation_manager.h"
#include "backend/build_files.h"
#include "backend/file_arguments.h"
#include "code/name_mangler.h"
#include "code/property_values.h"
#include "enter/target_output.h"
#include "tree/tree_maker.h"
#include "util/file_searcher.h"
#include "util/name_table.h"
#include "util/options.h"
#include "util/source_manager.h"

namespace fs = std::filesystem;

namespace voxc {

namespace {

// A value with "${name}" placeholders is filled in at each call, for the class that makes the call.
class AddHtmlMetadataProcessor : public TextArgumentProcessor {
public:
    explicit AddHtmlMetadataProcessor(const ContextPtr& context) : TextArgumentProcessor(context, PHASE_ATTRIBUTE) {}
    int32_t process(const std::shared_ptr<AnnotatedTree>& declaration, AnnotationArgumentMap& arguments,
                    const ContextPtr&) override {
        auto symbol = declarationSymbol(*declaration);
        if (!symbol) return 0;
        std::string value = arguments.text(names_->arguments);
        // Text with open placeholders is not stored as metadata. A method is flagged as
        // compile-time instead, and processCallSite adds the text to the calling class.
        if (value.find("${") != std::string::npos) {
            if (symbolAs<MethodSymbol>(symbol)) symbol->flags |= FLAG_COMPILE_TIME;
            return 0;
        }
        addPropertyValue(*symbol, names_->extraMetadata, value);
        return 0;
    }
    void processCallSite(const std::shared_ptr<MethodTree>&, const std::vector<ConstValue>& arguments,
                         const ContextPtr&, const std::shared_ptr<MethodInvokeTree>&,
                         const std::shared_ptr<ClassSymbol>& currentClass) override {
        // Only the first argument is used; without a calling class, or when that argument is not
        // text, nothing is added.
        if (!currentClass || arguments.empty() || !arguments[0].isText()) return;
        addPropertyValue(*currentClass, names_->extraMetadata, arguments[0].text);
    }
};

// Stores the module text on the annotated symbol only; it reaches a using class through
// HtmlReferenceAnalyzer.
class ImportJsModuleProcessor : public TextArgumentProcessor {
public:
    explicit ImportJsModuleProcessor(const ContextPtr& context) : TextArgumentProcessor(context, PHASE_ATTRIBUTE) {}
    int32_t process(const std::shared_ptr<AnnotatedTree>& declaration, AnnotationArgumentMap& arguments,
                    const ContextPtr&) override {
        if (auto symbol = declarationSymbol(*declaration))
            addPropertyValue(*symbol, names_->importJsModule, arguments.text(names_->arguments));
        return 0;
    }
};

// Script and style files, or a folder of them, copied beside the modules.
class ExternalJsFileProcessor : public TextArgumentProcessor {
public:
    explicit ExternalJsFileProcessor(const ContextPtr& context) : TextArgumentProcessor(context, PHASE_GENERATE) {}
    int32_t process(const std::shared_ptr<AnnotatedTree>& declaration, AnnotationArgumentMap& arguments,
                    const ContextPtr& context) override {
        std::string found = findArgument(context, "source", *declaration, arguments, names_->arguments);
        // An empty path means that nothing was found, and the processor answers 1 instead of
        // copying.
        if (found.empty()) return 1;
        return copyFoundSources(context, found, {".js", ".css"}, TargetOutput::instance(context)->webSourceDir,
                                arguments);
    }
};

// WebAssembly libraries and their loaders; copied only in hard mode, otherwise only checked.
class ExternalWasmLibProcessor : public TextArgumentProcessor {
public:
    explicit ExternalWasmLibProcessor(const ContextPtr& context) : TextArgumentProcessor(context, PHASE_GENERATE) {}
    int32_t process(const std::shared_ptr<AnnotatedTree>& declaration, AnnotationArgumentMap& arguments,
                    const ContextPtr& context) override {
        std::string found = findArgument(context, "lib", *declaration, arguments, names_->arguments);
        if (found.empty()) return 1;
        std::vector<fs::path> libraries;
        std::error_code ec;
        // The error code form keeps the walk from throwing on file system errors: a folder that
        // can't be read ends it, and the libraries collected up to then are kept. Files with other
        // endings are passed over silently here, while a single file with a wrong ending is
        // reported.
        if (fs::is_directory(found, ec)) {
            for (auto it = fs::recursive_directory_iterator(found, ec); !ec && it != fs::recursive_directory_iterator();
                 it.increment(ec))
                if (it->is_regular_file(ec) && endsWithAny(it->path().filename().string(), {".wasm", ".js"}))
                    libraries.push_back(it->path());
        } else if (endsWithAny(found, {".wasm", ".js"})) {
            libraries.push_back(found);
        } else {
            AnnotationManager::instance(context)->report(arguments.annotation->source, arguments.range,
                                                         "annotation.file.pattern.not-match",
                                                         {filePatterns({".wasm", ".js"})});
            return 1;
        }
        const std::string& out = TargetOutput::instance(context)->webLibraryDir;
        // Outside hard mode, or without a library folder, the answer is still 0. Subfolders are
        // flattened: "sub/a.wasm" is copied to "a.wasm" directly in the output folder.
        if (Options::instance(context)->hardMode && !out.empty())
            for (const auto& library : libraries) copyInto(context, library, fs::path(out) / library.filename());
        return 0;
    }
};

// Makes the literal that replaces a converted value, placed at the original value's range so that
// it keeps its position; a value without a source gets kNoSource.
std::shared_ptr<LiteralTree> textLiteral(const ContextPtr& context, const std::string& text,
                                         const ValueRuleContext& where) {
    TreeMaker maker(context);
    SourceId source = where.source ? SourceManager::instance(context)->identityOf(where.source) : kNoSource;
    return maker.makeLiteral(ConstValue::ofText(text), Origin{source, where.range});
}

}  // namespace

void registerWebProcessors(AnnotationManager& manager, const ContextPtr& context) {
    auto names = NameTable::instance(context);
    manager.registerProcessor(names->extraMetadata, std::make_shared<AddHtmlMetadataProcessor>(context));
    manager.registerProcessor(names->webJsFile, std::make_shared<ExternalJsFileProcessor>(context));
    manager.registerProcessor(names->webLibrary, std::make_shared<ExternalWasmLibProcessor>(context));
    manager.registerProcessor(names->importJsModule, std::make_shared<ImportJsModuleProcessor>(context));
    // One rule object serves every value under its key, which is what lets its maps recognise
    // repeated styles and images.
    manager.registerValueOutputRule("@html/css", std::make_shared<CSSStyleOutputRule>());
    manager.registerValueOutputRule("@html/image", std::make_shared<ImageResOutputRule>());
}

HtmlReferenceAnalyzer::HtmlReferenceAnalyzer(const ContextPtr& context) : names_(NameTable::instance(context)) {}

void HtmlReferenceAnalyzer::receive(const SymbolPtr& member, const TraceNode& trace) {
    // Code inlined from an embedded-code member is written into the class whose code uses it.
    SymbolPtr receiver = codeReceiver(member, trace);
    // Properties go to the class around the receiver; a use outside a class passes nothing on.
    auto cls = receiver ? receiver->enclosingClass() : nullptr;
    if (!cls) return;
    // Only values already stored on the member are copied, so the attribute-phase processors must
    // have run before the references are traced.
    for (const NamePtr& key : {names_->extraMetadata, names_->importJsModule})
        for (const auto& value : propertyValues(*member, key)) addPropertyValue(*cls, key, value);
}

ExprPtr CSSStyleOutputRule::convertValue(const ConstValue& value, const ValueRuleContext& where) {
    const std::string& text = value.text;
    // The leading dot is dropped and no rule is made: ".title" becomes "title".
    if (!text.empty() && text[0] == '.') return textLiteral(where.context, text.substr(1), where);
    auto it = classByStyle_.find(text);
    // The style text alone is the key, compared exactly. A repeated text gets the name chosen at
    // its first use, even if the later value brings another output name, while a difference of one
    // space makes a new class.
    if (it == classByStyle_.end()) {
        std::string name =
            where.outputName.empty() ? NameMangler::instance(where.context)->nextName() : where.outputName;
        it = classByStyle_.emplace(text, name).first;
        // The map sorts by style text, so this list is kept beside it to preserve first-met order,
        // which matters because later CSS rules win over equal earlier ones. Both must grow
        // together.
        rules_.emplace_back(name, text);
    }
    return textLiteral(where.context, it->second, where);
}

void CSSStyleOutputRule::emitResources(const ContextPtr& context) {
    const std::string& folder = TargetOutput::instance(context)->webSourceDir;
    // Without a source folder or without collected styles no file is written.
    if (folder.empty() || rules_.empty()) return;
    std::string css;
    // A rule named "a1" with the style "color:red" becomes the line ".a1 {color:red}".
    for (const auto& [name, style] : rules_) css += "." + name + " {" + style + "}\n";
    writeOutputFile(context, folder + "/vox_user.css", css);
}

ExprPtr ImageResOutputRule::convertValue(const ConstValue& value, const ValueRuleContext& where) {
    const ContextPtr& context = where.context;
    // The folder of the source file that holds the value is given to the search; it is empty when
    // the source is unknown.
    std::string folder = where.source ? fs::path(where.source->getPath()).parent_path().string() : std::string();
    std::string found = FileSearcher::instance(context)->search("res", folder, value.text);
    if (found.empty()) {
        // Nothing is remembered for a missing image, so each further use searches and reports
        // again; null tells the caller that there is no replacement.
        SourceId source = where.source ? SourceManager::instance(context)->identityOf(where.source) : kNoSource;
        AnnotationManager::instance(context)->report(source, where.range, "annotation.file.not-exists", {value.text});
        return nullptr;
    }
    // The key is the path found, not the text written, so different spellings that lead to the
    // same path share one copy.
    auto it = copied_.find(found);
    if (it == copied_.end()) {
        std::string base =
            where.outputName.empty() ? NameMangler::instance(context)->nameForFile(found) : where.outputName;
        // The chosen name gets the file's own extension: base "logo" for a found "pic.png" gives
        // "logo.png", and the value becomes "./res/logo.png".
        std::string name = base + fs::path(found).extension().string();
        const std::string& out = TargetOutput::instance(context)->webSourceDir;
        if (!out.empty()) copyInto(context, found, fs::path(out) / "res" / name);
        // The name is recorded even when no output folder is set and nothing was copied, so later
        // uses still get the same path.
        it = copied_.emplace(found, name).first;
    }
    return textLiteral(context, "./res/" + it->second, where);
}

}  // namespace voxc
