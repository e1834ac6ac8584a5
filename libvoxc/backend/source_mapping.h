#pragma once
// The line map of a build: which 岚枢 source line each line of a generated file comes from, and the
// original name of each output name. The target code generators record it; SourceMapping reads the file.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>

namespace voxc {

struct SourceLine {
    std::string path;  // empty when the output line is not mapped
    uint32_t line = 0;
};

// A key already present is replaced by a later entry, in every table.
struct LineMapTables {
    std::unordered_map<int64_t, std::string> sourcePaths;  // source id → path
    // output file name → (output line → (source id, source line))
    std::unordered_map<std::string, std::unordered_map<int64_t, std::pair<int64_t, int64_t>>> files;
    std::unordered_map<std::string, std::string> originalNames;  // mangled → original
};

// Reads the line-map file at `path` ("VSM", version 1, little-endian). A file that cannot be opened or is
// not a line map gives empty tables; a file that ends early keeps every entry read before the end.
LineMapTables readLineMap(const std::string& path);
// Writes the tables as the line-map file at `path` (its folder made when missing). Answers why it
// failed, or the empty text.
std::string writeLineMap(const std::string& path, const LineMapTables& tables);

class SourceMapping {
public:
    explicit SourceMapping(const std::string& mappingPath) : tables_(readLineMap(mappingPath)) {}

    // `mangledName` itself when the map has no original for it.
    std::string getOriginalName(const std::string& mangledName) const;
    SourceLine getSourceLine(const std::string& fileName, uint32_t outputLine) const;

private:
    LineMapTables tables_;
};

}  // namespace voxc
