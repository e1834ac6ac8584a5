#pragma once
// The little-endian binary form of the build's own files (the line map, the stable names): integers
// of fixed width, and texts as a 32-bit byte count followed by the bytes.
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace voxc {

// Reads fail, and stay failed, where the data ends. Every count and length is checked against the
// bytes left before anything is read or allocated, so a damaged file costs no more than its own size.
class ByteReader {
public:
    explicit ByteReader(std::string_view data) : data_(data) {}

    bool ok() const { return ok_; }
    size_t left() const { return data_.size() - at_; }

    bool bytes(char* out, size_t count) {
        if (!fits(count)) return false;
        std::memcpy(out, data_.data() + at_, count);
        at_ += count;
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

    // A count of entries of at least `entryBytes` each: more than the bytes left can hold fails.
    bool count(uint32_t& value, size_t entryBytes) {
        if (!integer(value)) return false;
        return fits(uint64_t(value) * entryBytes);
    }

    // The text ends at its first zero byte, if any.
    bool text(std::string& value) {
        uint32_t length = 0;
        if (!integer(length) || !fits(length)) return false;
        std::string_view raw = data_.substr(at_, length);
        at_ += length;
        value.assign(raw.substr(0, raw.find('\0')));
        return true;
    }

private:
    // Fails the reader unless `count` more bytes are there.
    bool fits(uint64_t count) {
        if (!ok_ || count > left()) ok_ = false;
        return ok_;
    }

    std::string_view data_;
    size_t at_ = 0;
    bool ok_ = true;
};

class ByteWriter {
public:
    template <class T>
    void integer(T value) {
        uint64_t v = uint64_t(value);
        for (size_t i = 0; i < sizeof(T); ++i) out_ += char((v >> (8 * i)) & 0xFF);
    }
    void bytes(std::string_view raw) { out_ += raw; }
    void text(std::string_view value) {
        integer(uint32_t(value.size()));
        out_ += value;
    }
    const std::string& data() const { return out_; }

private:
    std::string out_;
};

}  // namespace voxc
