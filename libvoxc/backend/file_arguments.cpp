/*
 * Turns the file name in an annotation into files of the build output. The name is searched from
 * the folder of the declaring source, a miss is reported at the argument, and a hit is copied as
 * one file or as a folder tree. Copies end in copyInto, which reads the whole file and hands its
 * bytes to the output writer; folder copies first list their files through filesBelow.
 */
#include "backend/file_arguments.h"

#include <algorithm>
#include <string_view>
#include <system_error>

#include "annotate/annotation_manager.h"
#include "backend/build_files.h"
#include "diag/messages.h"
#include "util/file_searcher.h"
#include "util/options.h"
#include "util/source_manager.h"

namespace fs = std::filesystem;

namespace voxc {

// names_ is declared before parameters_ and so is initialised first; the parameter list reads it.
TextArgumentProcessor::TextArgumentProcessor(const ContextPtr& context, int32_t phase)
    : names_(NameTable::instance(context)), phase_(phase), parameters_{{AnnotationArgType::TEXT, names_->arguments}} {}

bool endsWithAny(const std::string& name, std::initializer_list<const char*> suffixes) {
    for (const char* s : suffixes) {
        std::string_view suffix(s);
        // The size test comes first because the subtraction is unsigned: for "a.h" and ".cpp", 3 -
        // 4 would wrap around and compare would throw.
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

std::string searchArgument(const ContextPtr& context, const std::string& scope, const AnnotatedTree& declaration,
                           const AnnotationArgumentMap& arguments, const NamePtr& parameter) {
    std::string folder;
    if (auto source = SourceManager::instance(context)->sourceOf(declaration.source))
        folder = fs::path(source->getPath()).parent_path().string();
    return FileSearcher::instance(context)->search(scope, folder, arguments.text(parameter));
}

void reportArgumentNotFound(const ContextPtr& context, const AnnotationArgumentMap& arguments,
                            const NamePtr& parameter) {
    // When the map holds no such argument there is no range of its own to point at, so the report
    // falls back to the range of the argument list.
    const AnnotationArgument* a = arguments.find(parameter);
    AnnotationManager::instance(context)->report(arguments.annotation->source, a ? a->range : arguments.range,
                                                 "annotation.file.not-exists", {arguments.text(parameter)});
}

std::string findArgument(const ContextPtr& context, const std::string& scope, const AnnotatedTree& declaration,
                         const AnnotationArgumentMap& arguments, const NamePtr& parameter) {
    std::string found = searchArgument(context, scope, declaration, arguments, parameter);
    if (found.empty()) reportArgumentNotFound(context, arguments, parameter);
    return found;
}

int32_t copyFoundSources(const ContextPtr& context, const std::string& found,
                         std::initializer_list<const char*> suffixes, const std::string& into,
                         const AnnotationArgumentMap& arguments) {
    std::error_code ec;
    // With the error code, a failed check counts as "not a folder" instead of throwing, and the
    // suffix test below decides.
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

namespace {
void reportFileError(const ContextPtr& context, const std::string& key, const fs::path& path,
                     const std::error_code& error) {
    reportAt(*Messages::instance(context), Uri{}, Range{}, int32_t(LogLevel::ERROR), key,
             {path.string(), error.message()});
}
}  // namespace

std::optional<std::string> readInputFile(const ContextPtr& context, const fs::path& path) {
    auto bytes = readFileBytes(path.string());
    // readFileBytes gives no cause for a failure, hence the general I/O error text.
    if (!bytes) reportFileError(context, "output.file.read-failed", path, std::make_error_code(std::errc::io_error));
    return bytes;
}

bool copyInto(const ContextPtr& context, const fs::path& from, const fs::path& to) {
    auto bytes = readInputFile(context, from);
    // An empty file is still copied, since the optional is tested and not the length of its bytes.
    return bytes && writeOutputFile(context, to.string(), *bytes);
}

std::vector<fs::path> filesBelow(const ContextPtr& context, const fs::path& folder) {
    std::vector<fs::path> files;
    std::error_code ec;
    fs::recursive_directory_iterator it(folder, fs::directory_options::none, ec), end;
    // A failed open and a failed step both end the loop with ec set; files found until then stay
    // in the result.
    for (; !ec && it != end; it.increment(ec)) {
        std::error_code kind;
        // The separate error code keeps one entry that cannot be examined from ending the walk;
        // that entry is left out.
        if (it->is_regular_file(kind)) files.push_back(it->path());
    }
    if (ec) reportFileError(context, "output.dir.read-failed", folder, ec);
    // Directory order is unspecified, so sorting makes the copy order repeatable.
    std::sort(files.begin(), files.end());
    return files;
}

void copyFolderInto(const ContextPtr& context, const fs::path& folder, const fs::path& into) {
    // "res/" names the folder "res" too.
    fs::path named = folder.lexically_normal();
    // For "a/res/" the file name is empty and the parent is "a/res", which gives into/res.
    if (named.filename().empty()) named = named.parent_path();
    copyFolderContents(context, folder, into / named.filename());
}

void copyFolderContents(const ContextPtr& context, const fs::path& folder, const fs::path& into) {
    // The list is complete before the first write, so files written below the folder meanwhile are
    // not picked up. With folder "res", "res/img/a.png" goes to into/img/a.png.
    for (const auto& file : filesBelow(context, folder))
        copyInto(context, file, into / file.lexically_relative(folder));
}

}  // namespace voxc
