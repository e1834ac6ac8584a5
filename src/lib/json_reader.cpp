#include "lib/json_reader.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "lib/json_writer.h"

namespace vx {

std::string format_json_error(const JsonReadError& e) {
    if (e.line == 0) return e.message;
    return e.message + " at line " + std::to_string(e.line) + " column " + std::to_string(e.column);
}

namespace json_detail {

namespace {
int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Writes the code point as UTF-8 at `out`; answers the end.
char* write_utf8(char* out, std::uint32_t cp) {
    if (cp < 0x80) {
        *out++ = static_cast<char>(cp);
    } else if (cp < 0x800) {
        *out++ = static_cast<char>(0xC0 | (cp >> 6));
        *out++ = static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        *out++ = static_cast<char>(0xE0 | (cp >> 12));
        *out++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        *out++ = static_cast<char>(0xF0 | (cp >> 18));
        *out++ = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        *out++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (cp & 0x3F));
    }
    return out;
}

bool is_digit(int c) { return c >= '0' && c <= '9'; }

// For the letter after a backslash: what a one-letter escape stands for; 0 for 'u' and for no escape.
constexpr auto kUnescaped = [] {
    std::array<char, 256> table{};
    table['"'] = '"';
    table['\\'] = '\\';
    table['/'] = '/';
    table['b'] = '\b';
    table['f'] = '\f';
    table['n'] = '\n';
    table['r'] = '\r';
    table['t'] = '\t';
    return table;
}();
}  // namespace

void Cursor::fail_at(const char* at, std::string message) const {
    JsonReadError e{std::move(message), 1, 0};
    const char* line_start = begin_;
    for (const char* q = begin_; q < at; ++q) {
        if (*q == '\n') {
            ++e.line;
            line_start = q + 1;
        }
    }
    e.column = static_cast<std::uint64_t>(at - line_start);
    throw Failure{std::move(e)};
}

std::uint32_t Cursor::read_hex4() {
    if (end_ - p_ < 4) {
        p_ = end_;
        fail_here("EOF while parsing a string");
    }
    std::uint32_t v = 0;
    for (int k = 0; k < 4; ++k) {
        const int d = hex_digit(p_[k]);
        if (d < 0) {
            p_ += 4;
            fail_here("invalid escape");
        }
        v = v << 4 | static_cast<std::uint32_t>(d);
    }
    p_ += 4;
    return v;
}

// After a backslash: writes what the escape stands for at `out` (never more bytes than it takes) and
// answers the end. With `out` null the escape is only checked (surrogates are then not paired up).
char* Cursor::read_escape(char* out) {
    if (p_ == end_) fail_here("EOF while parsing a string");
    const char c = *p_++;
    if (const char plain = kUnescaped[static_cast<unsigned char>(c)]) {
        if (out) *out++ = plain;
        return out;
    }
    if (c != 'u') fail_here("invalid escape");
    const std::uint32_t n = read_hex4();
    if (!out) return out;
    if (n >= 0xDC00 && n <= 0xDFFF) fail_here("lone leading surrogate in hex escape");
    if (n < 0xD800 || n > 0xDBFF) return write_utf8(out, n);
    // A leading surrogate: its partner must follow as a second escape.
    for (const char expected : {'\\', 'u'}) {
        if (p_ == end_) fail_here("EOF while parsing a string");
        if (*p_++ != expected) fail_here("unexpected end of hex escape");
    }
    const std::uint32_t n2 = read_hex4();
    if (n2 < 0xDC00 || n2 > 0xDFFF) fail_here("lone leading surrogate in hex escape");
    const std::uint32_t cp = 0x10000 + ((n - 0xD800) << 10 | (n2 - 0xDC00));
    if (cp > 0x10FFFF) fail_here("invalid unicode code point");
    return write_utf8(out, cp);
}

// The string began at `start`, and p_ stands at its first escape or byte a string cannot hold. It is
// decoded in one pass into the cursor's buffer: sixty-four bytes at a time while the text goes on long enough
// to be read past them, each block copied whole and again after each escape in it, then sixteen and one at a
// time. The buffer grows when its room runs out (an escape is never shorter than what it stands for, so the
// text left bounds what is needed).
std::string_view Cursor::read_string_slow(const char* start) {
    // Room for one block: up to 75 bytes decoded (an escape may reach 11 bytes past its end) and a copy of 64.
    constexpr std::size_t kStep = 160;
    std::string& out = decoded_;
    const auto ensure_room = [&](char* w) {
        const auto kept = static_cast<std::size_t>(w - out.data());
        if (out.size() - kept >= kStep) return w;
        out.resize(kept + std::max(kept, std::min<std::size_t>(static_cast<std::size_t>(end_ - p_), 256)) + kStep);
        return out.data() + kept;
    };
    const auto kept = static_cast<std::size_t>(p_ - start);
    if (out.size() < kept + kStep) out.resize(kept + kStep);
    std::memcpy(out.data(), start, kept);
    char* w = out.data() + kept;
    for (;;) {
        w = ensure_room(w);
        if (end_ - p_ >= 144) {  // the block, and a copy of 64 from 11 bytes past it
            // `from`: the first byte of the block not yet in place; the bytes before each special one are.
            // Kept out of p_, which every byte written might alias, until a call needs it.
            const char* const block = p_;
            const char* from = block;
            std::uint64_t mask = json_text::special_mask64(block);
            std::memcpy(w, block, 64);
            for (; mask; mask &= mask - 1) {
                const char* special = block + std::countr_zero(mask);
                if (special < from) continue;  // the letter of an escape just read
                w += special - from;
                if (*special != '\\') {
                    p_ = special + 1;
                    if (*special == '"') return {out.data(), static_cast<std::size_t>(w - out.data())};
                    fail_here("control character (\\u0000-\\u001F) found while parsing a string");
                }
                if (const char plain = kUnescaped[static_cast<unsigned char>(special[1])]) {
                    *w++ = plain;
                    from = special + 2;
                } else {
                    p_ = special + 1;
                    w = read_escape(w);
                    from = p_;
                }
                std::memcpy(w, from, 64);
            }
            if (from < block + 64) {
                w += block + 64 - from;
                p_ = block + 64;
            } else {
                p_ = from;
            }
            continue;
        }
        if (end_ - p_ >= 16) {
            const unsigned mask = json_text::special_mask16(p_);
            std::memcpy(w, p_, 16);
            if (!mask) {
                p_ += 16;
                w += 16;
                continue;
            }
            const int plain = std::countr_zero(mask);
            p_ += plain;
            w += plain;
        } else {
            const char* q = scan_plain(p_);
            std::memcpy(w, p_, static_cast<std::size_t>(q - p_));
            w += q - p_;
            p_ = q;
            if (p_ == end_) fail_here("EOF while parsing a string");
        }
        const char c = *p_++;
        if (c == '"') break;
        if (c != '\\') fail_here("control character (\\u0000-\\u001F) found while parsing a string");
        // The one-letter escapes here, the rest (\u, malformed ones) in read_escape.
        if (const char plain = p_ != end_ ? kUnescaped[static_cast<unsigned char>(*p_)] : 0) {
            *w++ = plain;
            ++p_;
        } else {
            w = read_escape(w);
        }
    }
    return {out.data(), static_cast<std::size_t>(w - out.data())};
}

void Cursor::skip_string() {
    for (;;) {
        p_ = scan_plain(p_);
        if (p_ == end_) fail_here("EOF while parsing a string");
        const char c = *p_++;
        if (c == '"') return;
        if (c == '\\') {
            read_escape(nullptr);
        } else {
            fail_here("control character (\\u0000-\\u001F) found while parsing a string");
        }
    }
}

// true, false or null, starting at its first letter.
void Cursor::skip_word() {
    const char* word = *p_ == 't' ? "true" : *p_ == 'f' ? "false" : "null";
    ++p_;
    for (const char* w = word + 1; *w; ++w) {
        if (p_ == end_) fail_here("EOF while parsing a value");
        if (*p_++ != *w) fail_here("expected ident");
    }
}

Cursor::Number Cursor::read_number(bool value) {
    const char* start = p_;
    bool negative = false;
    if (*p_ == '-') {
        negative = true;
        ++p_;
    }
    if (p_ == end_) fail_here("EOF while parsing a value");
    const char lead = *p_++;
    if (lead == '0') {
        if (p_ != end_ && is_digit(*p_)) fail_after_peek("invalid number");
    } else if (is_digit(lead)) {
        while (p_ != end_ && is_digit(*p_)) ++p_;
    } else {
        fail_here("invalid number");
    }
    const char* int_end = p_;
    bool fractional = false;
    if (p_ != end_ && *p_ == '.') {
        fractional = true;
        ++p_;
        if (p_ == end_) fail_here("EOF while parsing a value");
        if (!is_digit(*p_)) fail_after_peek("invalid number");
        while (p_ != end_ && is_digit(*p_)) ++p_;
    }
    if (p_ != end_ && (*p_ == 'e' || *p_ == 'E')) {
        fractional = true;
        ++p_;
        if (p_ != end_ && (*p_ == '+' || *p_ == '-')) ++p_;
        if (p_ == end_) fail_here("EOF while parsing a value");
        if (!is_digit(*p_++)) fail_here("invalid number");
        while (p_ != end_ && is_digit(*p_)) ++p_;
    }
    Number n{NumberKind::Float};
    if (!value) return n;

    if (!fractional) {
        std::uint64_t u = 0;
        bool overflow = false;
        for (const char* q = start + (negative ? 1 : 0); q < int_end; ++q) {
            const auto d = static_cast<std::uint64_t>(*q - '0');
            if (u > (UINT64_MAX - d) / 10) {
                overflow = true;
                break;
            }
            u = u * 10 + d;
        }
        if (!overflow && !negative) {
            n.kind = NumberKind::Unsigned;
            n.u = u;
            return n;
        }
        // -0 and integers below the signed 64-bit range are read as floating point, like large ones.
        if (!overflow && negative && u != 0 && u <= std::uint64_t{1} << 63) {
            n.kind = NumberKind::Negative;
            n.i = u == std::uint64_t{1} << 63 ? INT64_MIN : -static_cast<std::int64_t>(u);
            return n;
        }
    }
    const std::string digits(start, static_cast<std::size_t>(p_ - start));
    n.f = std::strtod(digits.c_str(), nullptr);
    if (std::isinf(n.f)) fail_here("number out of range");
    return n;
}

std::uint64_t Cursor::read_count() {
    const int c = peek_value();
    if (c != '-' && !is_digit(c)) invalid_type("usize");
    // Most counts: at most 19 digits (which cannot overflow), no leading zero, nothing of a float after them.
    if (c != '-') {
        std::uint64_t u = 0;
        const char* q = p_;
        const char* const last = end_ - p_ > 19 ? p_ + 19 : end_;
        for (; q != last && is_digit(*q); ++q) u = u * 10 + static_cast<std::uint64_t>(*q - '0');
        const bool more = q != end_ && (is_digit(*q) || *q == '.' || *q == 'e' || *q == 'E');
        if (!more && (c != '0' || q == p_ + 1)) {
            p_ = q;
            return u;
        }
    }
    const Number n = read_number(true);
    switch (n.kind) {
        case NumberKind::Unsigned: return n.u;
        case NumberKind::Negative: fail_here("invalid value: integer `" + std::to_string(n.i) + "`, expected usize");
        default: {
            std::string text = "invalid type: floating point `";
            append_json_float(text, n.f);
            fail_here(text + "`, expected usize");
        }
    }
}

void Cursor::end_record_array() {
    int c = peek_ws();
    if (c == ']') {
        eat();
        return;
    }
    if (c == kEnd) fail_after_peek("EOF while parsing a list");
    if (c == ',') {
        eat();
        c = peek_ws();
        if (c == ']') fail_after_peek("trailing comma");
    }
    fail_after_peek("trailing characters");
}

std::string Cursor::found_part(int c) {
    switch (c) {
        case 'n': skip_word(); return "null";
        case 't': skip_word(); return "boolean `true`";
        case 'f': skip_word(); return "boolean `false`";
        case '[': return "sequence";
        case '{': return "map";
        case '"': {
            eat();
            std::string s;
            read_string(s);
            std::string named = "string ";
            append_json_string(named, s);
            return named;
        }
        default: {
            if (c != '-' && !is_digit(c)) fail_after_peek("expected value");
            const Number n = read_number(true);
            if (n.kind == NumberKind::Unsigned) return "integer `" + std::to_string(n.u) + "`";
            if (n.kind == NumberKind::Negative) return "integer `" + std::to_string(n.i) + "`";
            std::string named = "floating point `";
            append_json_float(named, n.f);
            return named + "`";
        }
    }
}

void Cursor::invalid_type(std::string_view expected) {
    const int c = peek_value();
    const std::string found = found_part(c);
    fail_here("invalid type: " + found + ", expected " + std::string(expected));
}

void Cursor::skip_value() {
    // The open arrays and objects around the current point: '[' or '{'.
    std::vector<char> open;
    for (;;) {
        // A value starts here.
        const int c = peek_value();
        bool done = true;  // the value ends before the next loop step (false: a container was opened)
        switch (c) {
            case '"':
                eat();
                skip_string();
                break;
            case 'n':
            case 't':
            case 'f': skip_word(); break;
            case '[': {
                eat();
                const int next = peek_ws();
                if (next == kEnd) fail_after_peek("EOF while parsing a list");
                if (next == ']') {
                    eat();
                } else {
                    open.push_back('[');
                    done = false;
                }
                break;
            }
            case '{': {
                eat();
                const int next = peek_ws();
                if (next == kEnd) fail_after_peek("EOF while parsing an object");
                if (next == '}') {
                    eat();
                } else {
                    if (next != '"') fail_after_peek("key must be a string");
                    eat();
                    skip_string();
                    colon();
                    open.push_back('{');
                    done = false;
                }
                break;
            }
            default:
                if (c != '-' && !is_digit(c)) fail_after_peek("expected value");
                read_number(false);
        }
        if (!done) continue;
        // Close every container the value completes, up to one that continues with a comma.
        for (;;) {
            if (open.empty()) return;
            const bool array = open.back() == '[';
            int next = peek_ws();
            if (next == kEnd) fail_after_peek(array ? "EOF while parsing a list" : "EOF while parsing an object");
            if (next == (array ? ']' : '}')) {
                eat();
                open.pop_back();
                continue;
            }
            if (next != ',') fail_after_peek(array ? "expected `,` or `]`" : "expected `,` or `}`");
            eat();
            next = peek_ws();
            if (next == (array ? ']' : '}')) fail_after_peek("trailing comma");
            if (next == kEnd) fail_after_peek("EOF while parsing a value");
            if (!array) {
                if (next != '"') fail_after_peek("key must be a string");
                eat();
                skip_string();
                colon();
            }
            break;
        }
    }
}

}  // namespace json_detail
}  // namespace vx
