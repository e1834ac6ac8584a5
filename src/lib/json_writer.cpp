#include "lib/json_writer.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>

#include "lib/json_text.h"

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

// Writes the text of `v` escaped (without quotes) from `out` on, which has room for six bytes per
// byte of `v`; answers the end of what was written. Sixteen bytes are copied at a time, whether or not
// an escape is among them: the room allows it, and the copy is cheaper than finding where to stop.
char* escape_into(char* out, std::string_view v) {
    const char* p = v.data();
    const char* const end = p + v.size();
#ifdef __SSE2__
    while (end - p >= 16) {
        std::memcpy(out, p, 16);
        const unsigned mask = json_text::special_mask16(p);
        if (!mask) {
            p += 16;
            out += 16;
            continue;
        }
        const int plain = std::countr_zero(mask);
        out = write_escape(out + plain, static_cast<unsigned char>(p[plain]));
        p += plain + 1;
    }
#endif
    for (; p != end; ++p) {
        if (json_text::special(*p)) out = write_escape(out, static_cast<unsigned char>(*p));
        else *out++ = *p;
    }
    return out;
}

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
    out.resize(at + escaped_size(v) + 2);
    char* p = out.data() + at;
    *p++ = '"';
    p = escape_into(p, v);
    *p = '"';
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

JsonWriter::JsonWriter(Layout layout, std::size_t size_hint) : layout_(layout) { out_.reserve(size_hint); }

void JsonWriter::flush() {
    out_.append(chunk_, used_);
    used_ = 0;
}

void JsonWriter::put(std::string_view s) {
    if (s.size() > kChunk / 2) {
        flush();
        out_.append(s);
        return;
    }
    std::memcpy(room(s.size()), s.data(), s.size());
    used_ += s.size();
}

void JsonWriter::newline_and_indent() {
    put('\n');
    // A deep level's indent may not fit in one chunk.
    for (std::size_t left = levels_.size() * 2; left > 0;) {
        const std::size_t n = std::min(left, kChunk / 2);
        std::memset(room(n), ' ', n);
        used_ += n;
        left -= n;
    }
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
    char* p = room(20);
    wrote(std::to_chars(p, p + 20, v).ptr);
}

void JsonWriter::unsigned_integer(std::uint64_t v) {
    before_value();
    char* p = room(20);
    wrote(std::to_chars(p, p + 20, v).ptr);
}

void JsonWriter::floating(double v) {
    before_value();
    char* p = room(kFloatRoom);
    wrote(format_float(p, v));
}

void JsonWriter::text(std::string_view v) {
    before_value();
    text_body(v);
}

// The quoted text, escaped a piece at a time so that the room asked for stays small for a long text.
void JsonWriter::text_body(std::string_view v) {
    constexpr std::size_t kPiece = 4096;
    if (v.size() <= kPiece) {
        char* p = room(v.size() * 6 + 2);
        *p++ = '"';
        p = escape_into(p, v);
        *p++ = '"';
        wrote(p);
        return;
    }
    put('"');
    for (std::size_t at = 0; at < v.size(); at += kPiece) {
        const std::string_view piece = v.substr(at, kPiece);
        char* p = room(piece.size() * 6);
        wrote(escape_into(p, piece));
    }
    put('"');
}

void JsonWriter::raw(std::string_view json) {
    before_value();
    put(json);
}

}  // namespace vx
