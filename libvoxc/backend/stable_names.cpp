/*
 * Carries the name mangler's two tables and its counter across builds. Loading decodes the whole
 * file before it touches the mangler, and emitting takes the mangler's state as it is at the call,
 * so names generated after that are not in the file. Encoding and decoding follow one layout and
 * have to change together, along with the version number.
 */
#include "backend/stable_names.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "backend/binary_io.h"
#include "backend/build_files.h"
#include "code/name_mangler.h"
#include "diag/messages.h"
#include "util/options.h"

namespace voxc {

namespace {
// No zero ends the array, so each use gives the length 3 itself.
constexpr char kMagic[3] = {'V', 'N', 'M'};
constexpr uint32_t kVersion = 1;

template <class Map>
std::vector<typename Map::const_pointer> sorted(const Map& map) {
    // Holds pointers into the map instead of copies, so the map must outlive the list and stay
    // unchanged while it is in use.
    std::vector<typename Map::const_pointer> entries;
    entries.reserve(map.size());
    for (const auto& entry : map) entries.push_back(&entry);
    std::sort(entries.begin(), entries.end(), [](auto a, auto b) { return a->first < b->first; });
    return entries;
}
}  // namespace

std::string encodeStableNames(const StableNames& names) {
    ByteWriter out;
    out.bytes(std::string_view(kMagic, 3));
    out.integer(kVersion);
    out.integer(uint32_t(names.symbolNames.size()));
    for (auto entry : sorted(names.symbolNames)) {
        out.text(entry->first);
        out.text(entry->second);
    }
    out.integer(uint32_t(names.fileNames.size()));
    for (auto entry : sorted(names.fileNames)) {
        out.integer(entry->first);
        out.text(entry->second);
    }
    // Being last, the counter also shows that the file is complete: a file cut off anywhere
    // earlier fails to decode.
    out.integer(names.counter);
    return out.data();
}

std::optional<StableNames> decodeStableNames(std::string_view bytes) {
    ByteReader in(bytes);
    char magic[3];
    uint32_t version = 0, count = 0;
    if (!in.bytes(magic, 3) || std::memcmp(magic, kMagic, 3) != 0 || !in.integer(version) || version != kVersion)
        return std::nullopt;
    StableNames names;
    // An entry holds at least its two byte counts, or a hash and a byte count.
    if (!in.count(count, 8)) return std::nullopt;
    for (uint32_t i = 0; i < count; ++i) {
        std::string key, name;
        if (!in.text(key) || !in.text(name)) return std::nullopt;
        names.symbolNames[std::move(key)] = std::move(name);
    }
    // 12 is the 8 bytes of the int64_t hash plus the 4 of the byte count of the name.
    if (!in.count(count, 12)) return std::nullopt;
    for (uint32_t i = 0; i < count; ++i) {
        int64_t hash = 0;
        std::string name;
        if (!in.integer(hash) || !in.text(name)) return std::nullopt;
        names.fileNames[hash] = std::move(name);
    }
    if (!in.integer(names.counter)) return std::nullopt;
    return names;
}

void loadStableNames(const ContextPtr& context) {
    const std::string& path = Options::instance(context)->stableNamesPath;
    auto mangler = context->lookup<NameMangler>();
    // Without a mangler in the context there is nothing to fill, and the file is not even opened.
    if (path.empty() || !mangler) return;
    auto bytes = readFileBytes(path);
    if (!bytes) return;
    auto names = decodeStableNames(*bytes);
    if (!names) return;
    // From here nothing can fail, so the tables and the counter are replaced together; a mix of
    // old and new could give one name twice.
    mangler->symbolNames() = std::move(names->symbolNames);
    mangler->fileNames() = std::move(names->fileNames);
    mangler->setCounter(names->counter);
}

void emitStableNames(const ContextPtr& context) {
    const std::string& path = Options::instance(context)->emitNamesPath;
    auto mangler = context->lookup<NameMangler>();
    if (path.empty() || !mangler) return;
    // The fields are filled in the order StableNames declares them, so moving a field there
    // changes what is stored here.
    StableNames names{mangler->symbolNames(), mangler->fileNames(), mangler->counter()};
    std::string failed = replaceFile(path, encodeStableNames(names));
    // The empty Uri and Range are passed because the failure belongs to no place in a source.
    if (!failed.empty())
        reportAt(*Messages::instance(context), Uri{}, Range{}, int32_t(LogLevel::WARNING), "output.names.write-failed",
                 {path, failed});
}

}  // namespace voxc
