#pragma once
// The line map of a build as the code generators write it: each generated file's lines with the 岚枢
// source line they come from, gathered file by file and written once as the line-map file that
// SourceMapping reads.
#include <string>
#include <vector>

#include "backend/source_mapping.h"
#include "backend/target_printer.h"
#include "util/context.h"

namespace voxc {

class LineMapWriter {
public:
    explicit LineMapWriter(ContextPtr context) : context_(std::move(context)) {}

    // The lines of one generated file, by the file's name in the output folder.
    void addFile(const std::string& fileName, const std::vector<CodeWriter::MappedLine>& lines);
    // Writes the map where the `lineMapPath` option says, when it says anything; a failure is logged
    // ("Failed to write source mapping to: " + path) and leaves the build's other output as it is.
    void write() const;

private:
    ContextPtr context_;
    LineMapTables tables_;
};

}  // namespace voxc
