#pragma once
// The stable-names file keeps the name mangler's tables from one build to the next, so generated output
// names stay the same: "VNM", version 1, the symbol names (key text → name), the resource file names
// (content hash → name) and the counter of the next generated name, little-endian.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "util/context.h"

namespace voxc {

struct StableNames {
    std::unordered_map<std::string, std::string> symbolNames;
    std::unordered_map<int64_t, std::string> fileNames;
    int64_t counter = 1;
};

// The file's bytes, entries sorted by key so the same names always give the same file.
std::string encodeStableNames(const StableNames& names);
// The names of a whole file; nothing for another magic or version, or a file that ends early or claims
// more entries or bytes than it holds (a part of the tables without its counter could hand out names
// that are already taken). A later entry of a key replaces an earlier one; a text ends at a zero byte.
std::optional<StableNames> decodeStableNames(std::string_view bytes);

// Replaces the tables of the context's name mangler by those of the file at `stableNamesPath`, when the
// option is set and the file is a names file; anything else leaves them as they are.
void loadStableNames(const ContextPtr& context);
// Writes the mangler's tables to `emitNamesPath` when the option is set; a file that cannot be written
// is reported as a warning (the build's own output is not at stake).
void emitStableNames(const ContextPtr& context);

}  // namespace voxc
