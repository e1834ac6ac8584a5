/*
 * Decoding and validation share one loop: ascii_run_end skips plain bytes, then utf8_sequence
 * judges the sequence starting at the byte where it stopped. decode_utf8_chunk turns that verdict
 * into copied runs, replacements or an unread tail; no state is kept between calls, so the caller
 * carries the tail. Case mapping and character properties come from ICU, with ASCII answered
 * beforehand without it. The trim functions step with next_code_point, which does not validate, so
 * bytes of unknown origin must go through the decoder first.
 */
#include "platform/text.h"

#include <unicode/uchar.h>
#include <unicode/ucasemap.h>

#include <algorithm>
#include <cstdint>
#include <memory>

namespace vx {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

struct Sequence {
    std::size_t length;  // of the valid sequence; 0: invalid
    std::size_t bad;     // when invalid: the bytes of its maximal invalid subpart (at least 1)
    bool cut;            // when invalid: the bytes ended inside a sequence that was valid so far
};

// Needs `i` below `s.size()`. Narrowing the second byte's range is enough to exclude every
// ill-formed value; later bytes take the full 80 to BF.
Sequence utf8_sequence(std::string_view s, std::size_t i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = byte(i);
    if (c < 0x80) return {1, 0, false};
    std::size_t len;
    unsigned char lo = 0x80, hi = 0xBF;  // the range of the second byte
    if (c >= 0xC2 && c <= 0xDF) {
        len = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        len = 3;
        // E0 80..9F would encode values below U+0800, which fit in two bytes; ED A0..BF would give
        // the surrogates.
        if (c == 0xE0) lo = 0xA0;
        if (c == 0xED) hi = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        len = 4;
        // F0 80..8F would stay below U+10000, and F4 90 upwards would pass U+10FFFF.
        if (c == 0xF0) lo = 0x90;
        if (c == 0xF4) hi = 0x8F;
    } else {
        return {0, 1, false};
    }
    for (std::size_t k = 1; k < len; ++k) {
        if (i + k >= s.size()) return {0, k, true};
        const unsigned char b = byte(i + k);
        // The offending byte is not counted in `bad`, so it is examined again as a possible start:
        // E4 41 gives 1 and the "A" survives.
        if (b < (k == 1 ? lo : 0x80) || b > (k == 1 ? hi : 0xBF)) return {0, k, false};
    }
    return {len, 0, false};
}

// The end of the run of ASCII bytes from `i`, eight bytes at a time where it can.
std::size_t ascii_run_end(std::string_view s, std::size_t i) {
    while (i + 8 <= s.size()) {
        std::uint64_t word;
        __builtin_memcpy(&word, s.data() + i, 8);
        // The mask tests the top bit of all eight bytes, so byte order does not matter. The loop
        // below then finds the exact byte within this word.
        if (word & 0x8080808080808080ull) break;
        i += 8;
    }
    while (i < s.size() && static_cast<unsigned char>(s[i]) < 0x80) ++i;
    return i;
}

}  // namespace

bool is_valid_utf8(std::string_view bytes) {
    for (std::size_t i = ascii_run_end(bytes, 0); i < bytes.size(); i = ascii_run_end(bytes, i)) {
        const Sequence seq = utf8_sequence(bytes, i);
        if (seq.length == 0) return false;
        i += seq.length;
    }
    return true;
}

std::size_t decode_utf8_chunk(std::string_view bytes, std::string& out, bool final) {
    out.reserve(out.size() + bytes.size());
    std::size_t copied = 0;  // valid bytes from here up to `i` are copied in one piece
    std::size_t i = 0;
    while ((i = ascii_run_end(bytes, i)) < bytes.size()) {
        const Sequence seq = utf8_sequence(bytes, i);
        if (seq.length != 0) {
            i += seq.length;
            continue;
        }
        // Flushed before either exit, so a carried tail leaves `out` holding everything before `i`
        // and nothing after it.
        out.append(bytes.data() + copied, i - copied);
        if (seq.cut && !final) return i;  // carried over to the next chunk
        out += kReplacement;
        // `bad` is at least 1 here, so the loop always advances.
        i += seq.bad;
        copied = i;
    }
    out.append(bytes.data() + copied, bytes.size() - copied);
    return bytes.size();
}

std::string utf8_lossy(std::string_view bytes) {
    std::string out;
    decode_utf8_chunk(bytes, out, /*final=*/true);
    return out;
}

std::string lower_case(std::string_view text) {
    if (std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
        std::string out(text);
        for (char& c : out) {
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        }
        return out;
    }
    UErrorCode status = U_ZERO_ERROR;
    // The root locale: the language-independent mapping.
    std::unique_ptr<UCaseMap, void (*)(UCaseMap*)> map(ucasemap_open("", 0, &status), &ucasemap_close);
    if (U_FAILURE(status)) return std::string(text);
    // Lower-casing can lengthen UTF-8: U+0130 takes two bytes, its mapping "i" plus U+0307 three.
    std::string out(text.size() + 16, '\0');
    for (int attempt = 0; attempt < 2; ++attempt) {
        // ICU returns at once when the status already holds a failure, so the overflow must be
        // cleared before the second attempt.
        status = U_ZERO_ERROR;
        const int32_t n = ucasemap_utf8ToLower(map.get(), out.data(), static_cast<int32_t>(out.size()), text.data(),
                                               static_cast<int32_t>(text.size()), &status);
        if (status == U_BUFFER_OVERFLOW_ERROR) {
            // On overflow `n` is the full length needed, so the second attempt fits.
            out.assign(static_cast<std::size_t>(n), '\0');
            continue;
        }
        if (U_FAILURE(status)) return std::string(text);
        out.resize(static_cast<std::size_t>(n));
        return out;
    }
    return std::string(text);
}

char32_t next_code_point(std::string_view text, std::size_t* pos) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    std::size_t i = *pos;
    const unsigned char c = byte(i);
    if (c < 0x80) {
        *pos = i + 1;
        return c;
    }
    const std::size_t len = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
    // The shift leaves the lead byte's payload bits: for E4 B8 AD the mask is 0x0F, giving 4, then
    // 0x138, then 0x4E2D.
    char32_t cp = c & (0x7F >> len);
    for (std::size_t k = 1; k < len && i + k < text.size(); ++k) cp = (cp << 6) | (byte(i + k) & 0x3F);
    *pos = std::min(i + len, text.size());
    return cp;
}

bool is_white_space(char32_t c) {
    if (c < 0x80) return c == ' ' || (c >= 0x09 && c <= 0x0D);
    return u_isUWhiteSpace(static_cast<UChar32>(c));
}

bool is_alphanumeric(char32_t c) {
    // Setting 0x20 folds capitals onto small letters; "@" and "[" become 0x60 and 0x7B, just
    // outside the range.
    if (c < 0x80) return (c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'z');
    if (u_isUAlphabetic(static_cast<UChar32>(c))) return true;
    const int8_t type = u_charType(static_cast<UChar32>(c));
    return type == U_DECIMAL_DIGIT_NUMBER || type == U_LETTER_NUMBER || type == U_OTHER_NUMBER;
}

std::string_view trim_white_space_start(std::string_view text) {
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t next = pos;
        if (!is_white_space(next_code_point(text, &next))) break;
        pos = next;
    }
    return text.substr(pos);
}

std::string_view trim_white_space(std::string_view text) {
    text = trim_white_space_start(text);
    // Walk back over whole characters: continuation bytes are 10xxxxxx.
    std::size_t end = text.size();
    while (end > 0) {
        std::size_t start = end - 1;
        while (start > 0 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
        // A copy, because next_code_point moves its position and `start` is still needed as the
        // new end.
        std::size_t probe = start;
        if (!is_white_space(next_code_point(text, &probe))) break;
        end = start;
    }
    // Still a view into the caller's bytes, which must outlive it.
    return text.substr(0, end);
}

}  // namespace vx
