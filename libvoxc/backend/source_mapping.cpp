/*
 * Stores the line map as three counted sections, in the order source paths, files with their line
 * entries, original names, and answers lookups from the tables read back. The reader and the
 * writer must agree on that order and on the integer widths, since the format has no section
 * marks. SourceMapping loads the tables once, and its queries fall back to a default when an entry
 * is absent.
 */
#include "backend/source_mapping.h"

#include <cstring>

#include "backend/binary_io.h"
#include "backend/build_files.h"

namespace voxc {

// Fills the tables as it goes and returns them at the first read that fails, so what came before
// that point is kept.
LineMapTables readLineMap(const std::string& path) {
    LineMapTables tables;
    auto bytes = readFileBytes(path);
    if (!bytes) return tables;
    ByteReader in(*bytes);
    char magic[3];
    uint32_t version = 0;
    // The three bytes have no closing zero, hence memcmp with a length and no string compare.
    if (!in.bytes(magic, 3) || std::memcmp(magic, "VSM", 3) != 0 || !in.integer(version) || version != 1) return tables;

    uint32_t count = 0;
    if (!in.integer(count)) return tables;
    for (uint32_t i = 0; i < count; ++i) {
        int64_t id = 0;
        std::string sourcePath;
        if (!in.integer(id) || !in.text(sourcePath)) return tables;
        tables.sourcePaths[id] = std::move(sourcePath);
    }

    if (!in.integer(count)) return tables;
    for (uint32_t i = 0; i < count; ++i) {
        std::string fileName;
        uint32_t lines = 0;
        if (!in.text(fileName) || !in.integer(lines)) return tables;
        // The file gets its table before its lines are read, so a file cut off among the lines
        // still keeps those already stored.
        auto& table = tables.files[fileName];
        table.clear();  // a second section of the same file replaces the first
        for (uint32_t j = 0; j < lines; ++j) {
            int64_t outputLine = 0, sourceId = 0, sourceLine = 0;
            if (!in.integer(outputLine) || !in.integer(sourceId) || !in.integer(sourceLine)) return tables;
            table[outputLine] = {sourceId, sourceLine};
        }
    }

    if (!in.integer(count)) return tables;
    for (uint32_t i = 0; i < count; ++i) {
        std::string mangled, original;
        if (!in.text(mangled) || !in.text(original)) return tables;
        tables.originalNames[mangled] = std::move(original);
    }
    return tables;
}

// Each count goes out before its entries because the reader loops by it. The maps are unordered,
// so the order of entries within a section is not fixed.
std::string writeLineMap(const std::string& path, const LineMapTables& tables) {
    ByteWriter out;
    out.bytes("VSM");
    out.integer(uint32_t(1));
    out.integer(uint32_t(tables.sourcePaths.size()));
    for (const auto& [id, sourcePath] : tables.sourcePaths) {
        out.integer(id);
        out.text(sourcePath);
    }
    out.integer(uint32_t(tables.files.size()));
    for (const auto& [file, lines] : tables.files) {
        out.text(file);
        out.integer(uint32_t(lines.size()));
        for (const auto& [outputLine, source] : lines) {
            out.integer(outputLine);
            out.integer(source.first);
            out.integer(source.second);
        }
    }
    out.integer(uint32_t(tables.originalNames.size()));
    for (const auto& [mangled, original] : tables.originalNames) {
        out.text(mangled);
        out.text(original);
    }
    return replaceFile(path, out.data());
}

std::string SourceMapping::getOriginalName(const std::string& mangledName) const {
    auto it = tables_.originalNames.find(mangledName);
    return it == tables_.originalNames.end() ? mangledName : it->second;
}

SourceLine SourceMapping::getSourceLine(const std::string& fileName, uint32_t outputLine) const {
    auto file = tables_.files.find(fileName);
    if (file == tables_.files.end()) return {};
    auto entry = file->second.find(outputLine);
    if (entry == file->second.end()) return {};
    auto source = tables_.sourcePaths.find(entry->second.first);
    if (source == tables_.sourcePaths.end()) return {};
    return {source->second, uint32_t(entry->second.second)};
}

}  // namespace voxc
