#include "backend/source_mapping.h"

#include <cstring>
#include <fstream>

namespace voxc {
namespace {

// Little-endian reads that fail, and stay failed, at the end of the data; a string longer than the rest of
// the file fails instead of allocating its claimed length.
class LineMapReader {
public:
    explicit LineMapReader(const std::string& path) : in_(path, std::ios::binary) {
        if (!in_) return;
        in_.seekg(0, std::ios::end);
        size_ = uint64_t(in_.tellg());
        in_.seekg(0, std::ios::beg);
    }

    bool bytes(char* out, uint64_t count) {
        if (!fits(count)) return false;
        in_.read(out, std::streamsize(count));
        return bool(in_);
    }

    // Fails the stream unless `count` more bytes are there.
    bool fits(uint64_t count) {
        if (!in_ || uint64_t(in_.tellg()) + count > size_) {
            in_.setstate(std::ios::failbit);
            return false;
        }
        return true;
    }

    template <class T>
    bool integer(T& value) {
        unsigned char raw[sizeof(T)];
        if (!bytes(reinterpret_cast<char*>(raw), sizeof(T))) return false;
        uint64_t v = 0;
        for (size_t i = 0; i < sizeof(T); ++i) v |= uint64_t(raw[i]) << (8 * i);
        value = T(v);
        return true;
    }

    // The text ends at its first zero byte, if any.
    bool text(std::string& value) {
        uint32_t length = 0;
        if (!integer(length) || !fits(length)) return false;
        std::string raw(length, '\0');
        if (!bytes(raw.data(), length)) return false;
        raw.resize(std::strlen(raw.c_str()));
        value = std::move(raw);
        return true;
    }

private:
    std::ifstream in_;
    uint64_t size_ = 0;
};

}  // namespace

LineMapTables readLineMap(const std::string& path) {
    LineMapTables tables;
    LineMapReader in(path);
    char magic[3];
    uint32_t version = 0;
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
