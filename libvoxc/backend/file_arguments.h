#pragma once
// What the target processors that bring files into a build share: a processor of one text parameter
// ("参数"), the file or folder its argument names (found by the file searcher, reported when missing),
// the suffix test of file patterns, and copies into the output.
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "annotate/annotation_processor.h"
#include "util/context.h"
#include "util/name_table.h"

namespace voxc {

// A processor with the one text parameter "参数", for classes, methods and variables.
class TextArgumentProcessor : public AnnotationProcessor {
public:
    TextArgumentProcessor(const ContextPtr& context, int32_t phase);
    int32_t phase() const override { return phase_; }
    uint64_t levels() const override { return LEVEL_CLASS | LEVEL_METHOD | LEVEL_VARIABLE; }
    const std::vector<AnnotationParameter>& parameters() const override { return parameters_; }

protected:
    std::shared_ptr<NameTable> names_;

private:
    int32_t phase_;
    std::vector<AnnotationParameter> parameters_;
};

// Whether the name ends with one of the suffixes.
bool endsWithAny(const std::string& name, std::initializer_list<const char*> suffixes);
// The suffixes as the file patterns of a diagnostic: "*.h|*.cpp".
std::string filePatterns(std::initializer_list<const char*> suffixes);

// The file or folder the argument `parameter` names, searched in `scope` from the folder of the
// declaration's source; "" after reporting "annotation.file.not-exists" at the argument when there is none.
std::string findArgument(const ContextPtr& context, const std::string& scope, const AnnotatedTree& declaration,
                         const AnnotationArgumentMap& arguments, const NamePtr& parameter);
// The same search without the report, and the report alone.
std::string searchArgument(const ContextPtr& context, const std::string& scope, const AnnotatedTree& declaration,
                           const AnnotationArgumentMap& arguments, const NamePtr& parameter);
void reportArgumentNotFound(const ContextPtr& context, const AnnotationArgumentMap& arguments,
                            const NamePtr& parameter);

// Brings the sources an argument found into the output folder `into`: a folder with everything in it, a
// file with one of the suffixes under its own name (nothing is written when `into` is empty). Any other
// file is reported ("annotation.file.pattern.not-match" with the suffixes' patterns). Answers 0, or 1
// after the report, as a processor does.
int32_t copyFoundSources(const ContextPtr& context, const std::string& found,
                         std::initializer_list<const char*> suffixes, const std::string& into,
                         const AnnotationArgumentMap& arguments);

// The bytes of a file the build brings in; nothing after reporting "output.file.read-failed".
std::optional<std::string> readInputFile(const ContextPtr& context, const std::filesystem::path& path);
// Copies one file to `to` (a file path), as an output file of the build; a file that cannot be read
// is an error of the build too ("output.file.read-failed").
bool copyInto(const ContextPtr& context, const std::filesystem::path& from, const std::filesystem::path& to);
// Copies the folder with everything in it into `into`, as into/<folder's name>/…
void copyFolderInto(const ContextPtr& context, const std::filesystem::path& folder, const std::filesystem::path& into);
// Copies what the folder holds into `into`, as into/…
void copyFolderContents(const ContextPtr& context, const std::filesystem::path& folder,
                        const std::filesystem::path& into);
// The files below the folder, in path order. Links to folders are not followed, so a copy stays inside
// the folder the project named and a link cycle cannot make it endless; a folder that cannot be listed
// is reported ("output.dir.read-failed").
std::vector<std::filesystem::path> filesBelow(const ContextPtr& context, const std::filesystem::path& folder);

}  // namespace voxc
