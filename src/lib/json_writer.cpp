#include "lib/json_writer.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>

#include "lib/json_text.h"
#include "lib/long_text.h"

namespace vx {

namespace {

constexpr char kHex[] = "0123456789abcdef";

// For each byte: 0 when it is written as it is, else the character after the backslash of its short
// escape, or 'u' for \u00XX.
constexpr auto kEscape = [] {
    std::array<char, 256> table{};
    for (int c = 0; c < 0x20; ++c) table[c] = 'u';
    table['"'] = '"';
    table['\\'] = '\\';
    table['\b'] = 'b';
    table['\t'] = 't';
    table['\n'] = 'n';
    table['\f'] = 'f';
    table['\r'] = 'r';
    return table;
}();

// The escape of byte `c`, which needs one, at `out`; answers its end.
char* write_escape(char* out, unsigned char c) {
    const char kind = kEscape[c];
    *out++ = '\\';
    *out++ = kind;
    if (kind == 'u') {
        *out++ = '0';
        *out++ = '0';
        *out++ = kHex[c >> 4];
        *out++ = kHex[c & 0xf];
    }
    return out;
}

// Writes the `n` (at most B) bytes at `block`, whose special bytes `mask` marks, escaped at `out`; answers
// the end. `block` must be readable for 2B bytes and `out` writable for B bytes beyond the escaped text: the
// plain bytes go B at a time, again after each escape, which costs less than finding where to stop.
template <std::size_t B, class Mask>
char* escape_block(char* out, const char* block, std::size_t n, Mask mask) {
    const char* p = block;
    std::memcpy(out, p, B);
    for (; mask; mask &= mask - 1) {
        const char* special = block + std::countr_zero(mask);
        out = write_escape(out + (special - p), static_cast<unsigned char>(*special));
        p = special + 1;
        std::memcpy(out, p, B);
    }
    return out + (block + n - p);
}

// Writes `v` escaped (without quotes) at `out`, which has room for six bytes per byte of `v` and
// kEscapeSlack more; answers the end of what was written. Plain bytes are found 64 at a time: a block of
// source text mostly holds a special byte or two, and it is the jumps on how many there are that cost, not
// the copies.
char* escape_into(char* out, std::string_view v) {
    const char* p = v.data();
    const char* const end = p + v.size();
    for (; end - p >= 128; p += 64) out = escape_block<64>(out, p, 64, json_text::special_mask64(p));
    for (; end - p > 32; p += 16) out = escape_block<16>(out, p, 16, json_text::special_mask16(p));
    // The last bytes (at most 32), most often with nothing to escape; else again as blocks, from a copy
    // that may be read past them.
    const auto left = static_cast<std::size_t>(end - p);
    const unsigned mask = json_text::copy_short(out, p, left);
    if (!mask) return out + left;
    char tail[64] = {};
    std::memcpy(tail, p, left);
    out = escape_block<16>(out, tail, std::min<std::size_t>(left, 16), mask & 0xFFFFu);
    if (left > 16) out = escape_block<16>(out, tail + 16, left - 16, mask >> 16);
    return out;
}

// What escape_into may write beyond the escaped text.
constexpr std::size_t kEscapeSlack = 64;

// Bytes `v` takes once escaped.
std::size_t escaped_size(std::string_view v) {
    std::size_t size = v.size();
    for (const char* p = json_text::next_special(v.data(), v.data() + v.size()); p != v.data() + v.size();
         p = json_text::next_special(p + 1, v.data() + v.size()))
        size += kEscape[static_cast<unsigned char>(*p)] == 'u' ? 5 : 1;
    return size;
}

}  // namespace

void append_json_string(std::string& out, std::string_view v) {
    const std::size_t at = out.size();
    const std::size_t size = escaped_size(v) + 2;
    out.resize(at + size + kEscapeSlack);
    char* p = out.data() + at;
    *p++ = '"';
    p = escape_into(p, v);
    *p = '"';
    out.resize(at + size);
}

namespace {

// The float's JSON text into `out` (room for kFloatRoom bytes); answers its end.
constexpr std::size_t kFloatRoom = 32;
char* format_float(char* out, double v) {
    const auto put = [&](std::string_view s) {
        std::memcpy(out, s.data(), s.size());
        out += s.size();
    };
    if (!std::isfinite(v)) {
        put("null");
        return out;
    }
    if (v == 0) {
        put(std::signbit(v) ? "-0.0" : "0.0");
        return out;
    }
    // Shortest digits that read back exactly, from the scientific form "d.ddde±XX".
    char sci[kFloatRoom];
    const char* sci_end = std::to_chars(sci, sci + sizeof sci, std::fabs(v), std::chars_format::scientific).ptr;
    const char* e = std::find(static_cast<const char*>(sci), sci_end, 'e');
    char digits[kFloatRoom];
    std::size_t count = 0;
    for (const char* p = sci; p < e; ++p)
        if (*p != '.') digits[count++] = *p;
    int exponent = 0;
    std::from_chars(e + 1 + (e[1] == '+'), sci_end, exponent);

    if (v < 0) *out++ = '-';
    const double magnitude = std::fabs(v);
    const std::string_view all(digits, count);
    if (magnitude >= 1e-5 && magnitude < 1e16) {
        const int point = exponent + 1;  // digits before the decimal point
        if (point <= 0) {
            put("0.");
            std::memset(out, '0', static_cast<std::size_t>(-point));
            out += -point;
            put(all);
        } else if (static_cast<std::size_t>(point) >= count) {
            put(all);
            std::memset(out, '0', static_cast<std::size_t>(point) - count);
            out += static_cast<std::size_t>(point) - count;
            put(".0");
        } else {
            put(all.substr(0, static_cast<std::size_t>(point)));
            *out++ = '.';
            put(all.substr(static_cast<std::size_t>(point)));
        }
        return out;
    }
    *out++ = digits[0];
    if (count > 1) {
        *out++ = '.';
        put(all.substr(1));
    }
    *out++ = 'e';
    *out++ = exponent < 0 ? '-' : '+';
    return std::to_chars(out, out + 4, exponent < 0 ? -exponent : exponent).ptr;
}

}  // namespace

void append_json_float(std::string& out, double v) {
    char text[kFloatRoom];
    out.append(text, format_float(text, v));
}

namespace {
// Room is made (and zeroed, as a string must be) at most this far ahead of the text, so that the text's
// memory is still in the cache when it is written.
constexpr std::size_t kRoomStep = 256 * 1024;
}  // namespace

JsonWriter::JsonWriter(Layout layout, std::size_t size_hint) : layout_(layout) {
    reserve_long_text(out_, size_hint);
    out_.resize(std::min(out_.capacity(), kRoomStep));
}

void JsonWriter::grow(std::size_t n) {
    const std::size_t needed = used_ + n;
    // Past the reserved capacity the text moves, so the capacity doubles; the room is still made a step at
    // a time.
    if (needed > out_.capacity()) out_.reserve(std::max(needed, out_.capacity() * 2));
    out_.resize(std::min(out_.capacity(), std::max(needed, out_.size() + kRoomStep)));
}

void JsonWriter::put(std::string_view s) {
    std::memcpy(room(s.size()), s.data(), s.size());
    used_ += s.size();
}

void JsonWriter::newline_and_indent() {
    char* p = room(1 + levels_.size() * 2);
    *p++ = '\n';
    std::memset(p, ' ', levels_.size() * 2);
    wrote(p + levels_.size() * 2);
}

void JsonWriter::before_value() {
    if (after_key_) {
        after_key_ = false;
        return;
    }
    if (levels_.empty()) return;
    auto& level = levels_.back();
    if (!level.empty) put(',');
    level.empty = false;
    if (layout_ == Layout::Indented) newline_and_indent();
}

void JsonWriter::key(std::string_view name) {
    auto& level = levels_.back();
    if (!level.empty) put(',');
    level.empty = false;
    if (layout_ == Layout::Indented) newline_and_indent();
    text_body(name);
    put(layout_ == Layout::Indented ? std::string_view(": ") : std::string_view(":"));
    after_key_ = true;
}

void JsonWriter::plain_key(std::string_view name) {
    auto& level = levels_.back();
    if (!level.empty) put(',');
    level.empty = false;
    if (layout_ == Layout::Indented) newline_and_indent();
    char* p = room(name.size() + 4);
    *p++ = '"';
    std::memcpy(p, name.data(), name.size());
    p += name.size();
    *p++ = '"';
    *p++ = ':';
    if (layout_ == Layout::Indented) *p++ = ' ';
    wrote(p);
    after_key_ = true;
}

void JsonWriter::begin_object() {
    before_value();
    put('{');
    levels_.push_back({});
}

void JsonWriter::end_object() {
    const bool empty = levels_.back().empty;
    levels_.pop_back();
    if (layout_ == Layout::Indented && !empty) newline_and_indent();
    put('}');
}

void JsonWriter::begin_array() {
    before_value();
    put('[');
    levels_.push_back({});
}

void JsonWriter::end_array() {
    const bool empty = levels_.back().empty;
    levels_.pop_back();
    if (layout_ == Layout::Indented && !empty) newline_and_indent();
    put(']');
}

void JsonWriter::null() {
    before_value();
    put("null");
}

void JsonWriter::boolean(bool v) {
    before_value();
    put(v ? std::string_view("true") : std::string_view("false"));
}

void JsonWriter::integer(std::int64_t v) {
    before_value();
    integer_body(v);
}

void JsonWriter::unsigned_integer(std::uint64_t v) {
    before_value();
    unsigned_body(v);
}

void JsonWriter::floating(double v) {
    before_value();
    floating_body(v);
}

void JsonWriter::integer_body(std::int64_t v) {
    char* p = room(20);
    wrote(std::to_chars(p, p + 20, v).ptr);
}

void JsonWriter::unsigned_body(std::uint64_t v) {
    char* p = room(20);
    wrote(std::to_chars(p, p + 20, v).ptr);
}

void JsonWriter::floating_body(double v) {
    char* p = room(kFloatRoom);
    wrote(format_float(p, v));
}

void JsonWriter::text(std::string_view v) {
    before_value();
    text_body(v);
}

// The quoted text, escaped a piece at a time so that the room asked for stays small for a long text.
void JsonWriter::text_body_escaped(std::string_view v) {
    constexpr std::size_t kPiece = 4096;
    if (v.size() <= kPiece) {
        char* p = room(v.size() * 6 + 2 + kEscapeSlack);
        *p++ = '"';
        p = escape_into(p, v);
        *p++ = '"';
        wrote(p);
        return;
    }
    put('"');
    for (std::size_t at = 0; at < v.size(); at += kPiece) {
        const std::string_view piece = v.substr(at, kPiece);
        wrote(escape_into(room(piece.size() * 6 + kEscapeSlack), piece));
    }
    put('"');
}

void JsonWriter::raw(std::string_view json) {
    before_value();
    put(json);
}

}  // namespace vx
