/*
 * Gathers pairs of output and source lines in memory and writes them as one binary file. Files
 * have to be added before write runs, which leaves the tables unchanged.
 */
#include "backend/line_map_writer.h"

#include <cstdio>

#include "backend/binary_io.h"
#include "backend/build_files.h"
#include "util/options.h"
#include "util/source_manager.h"

namespace voxc {

void LineMapWriter::addFile(const std::string& fileName, const std::vector<CodeWriter::MappedLine>& lines) {
    // Adding a name again merges into its entries, and a repeated output line takes the later
    // source.
    auto& entries = tables_.files[fileName];
    auto sources = SourceManager::instance(context_);
    for (const auto& entry : lines) {
        entries[entry.outputLine] = {int64_t(entry.source), entry.sourceLine};
        if (!tables_.sourcePaths.count(int64_t(entry.source)))
            if (auto source = sources->sourceOf(entry.source))
                tables_.sourcePaths[int64_t(entry.source)] = source->getPath();
    }
}

void LineMapWriter::write() const {
    const std::string& path = Options::instance(context_)->lineMapPath;
    if (path.empty()) return;
    ByteWriter out;
    // The order is the format, as no field is labelled. A count goes ahead of its entries, so one
    // file with two lines gives 1, the name, 2, then two triples of output line, source id and
    // source line.
    out.bytes("VSM");
    out.integer(uint32_t(1));
    out.integer(uint32_t(tables_.sourcePaths.size()));
    for (const auto& [id, sourcePath] : tables_.sourcePaths) {
        out.integer(id);
        out.text(sourcePath);
    }
    out.integer(uint32_t(tables_.files.size()));
    for (const auto& [file, lines] : tables_.files) {
        out.text(file);
        out.integer(uint32_t(lines.size()));
        for (const auto& [outputLine, source] : lines) {
            out.integer(outputLine);
            out.integer(source.first);
            out.integer(source.second);
        }
    }
    out.integer(uint32_t(0));
    if (!replaceFile(path, out.data()).empty()) std::printf("Failed to write source mapping to: %s\n", path.c_str());
}

}  // namespace voxc
