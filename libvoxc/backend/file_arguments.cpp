#include "backend/file_arguments.h"

#include <string_view>
#include <system_error>

#include "annotate/annotation_manager.h"
#include "backend/build_files.h"
#include "util/file_searcher.h"
#include "util/source_manager.h"

namespace fs = std::filesystem;

namespace voxc {

TextArgumentProcessor::TextArgumentProcessor(const ContextPtr& context, int32_t phase)
    : names_(NameTable::instance(context)), phase_(phase), parameters_{{AnnotationArgType::TEXT, names_->arguments}} {}

bool endsWithAny(const std::string& name, std::initializer_list<const char*> suffixes) {
    for (const char* s : suffixes) {
        std::string_view suffix(s);
        if (name.size() >= suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
            return true;
    }
    return false;
}

std::string filePatterns(std::initializer_list<const char*> suffixes) {
    std::string out;
    for (const char* s : suffixes) {
        if (!out.empty()) out += "|";
        out += "*";
        out += s;
    }
    return out;
}

std::string findArgument(const ContextPtr& context, const std::string& scope, const AnnotatedTree& declaration,
                         const AnnotationArgumentMap& arguments, const NamePtr& parameter) {
    auto annotations = AnnotationManager::instance(context);
    std::string name = arguments.text(parameter);
    std::string folder;
    if (auto source = SourceManager::instance(context)->sourceOf(declaration.source))
        folder = fs::path(source->getPath()).parent_path().string();
    std::string found = FileSearcher::instance(context)->search(scope, folder, name);
    if (found.empty()) {
        const AnnotationArgument* a = arguments.find(parameter);
        annotations->report(arguments.annotation->source, a ? a->range : arguments.range, "annotation.file.not-exists",
                            {name});
    }
    return found;
}

int32_t copyFoundSources(const ContextPtr& context, const std::string& found,
                         std::initializer_list<const char*> suffixes, const std::string& into,
                         const AnnotationArgumentMap& arguments) {
    std::error_code ec;
    if (fs::is_directory(found, ec)) {
        if (!into.empty()) copyFolderInto(context, found, into);
        return 0;
    }
    if (!endsWithAny(found, suffixes)) {
        AnnotationManager::instance(context)->report(arguments.annotation->source, arguments.range,
                                                     "annotation.file.pattern.not-match", {filePatterns(suffixes)});
        return 1;
    }
    if (!into.empty()) copyInto(context, found, fs::path(into) / fs::path(found).filename());
    return 0;
}

bool copyInto(const ContextPtr& context, const fs::path& from, const fs::path& to) {
    auto bytes = readFileBytes(from.string());
    if (!bytes) return false;
    return writeOutputFile(context, to.string(), *bytes);
}

void copyFolderInto(const ContextPtr& context, const fs::path& folder, const fs::path& into) {
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        copyInto(context, it->path(), into / folder.filename() / fs::relative(it->path(), folder, ec));
    }
}

}  // namespace voxc
