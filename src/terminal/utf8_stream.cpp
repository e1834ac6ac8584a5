#include "terminal/utf8_stream.h"

namespace vx::terminal {

namespace {
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
}

std::size_t decode_utf8_chunk(std::string_view bytes, std::string& out, bool final) {
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t n = bytes.size();
    std::size_t i = 0;
    out.reserve(out.size() + n);
    while (i < n) {
        // Plain ASCII runs are copied as they are.
        std::size_t j = i;
        while (j < n && b[j] < 0x80) ++j;
        out.append(bytes.data() + i, j - i);
        i = j;
        if (i == n) break;

        const unsigned char lead = b[i];
        std::size_t length;
        unsigned char lo = 0x80, hi = 0xBF;  // the range of the second byte
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            if (lead == 0xE0) lo = 0xA0;
            if (lead == 0xED) hi = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            if (lead == 0xF0) lo = 0x90;
            if (lead == 0xF4) hi = 0x8F;
        } else {
            out += kReplacement;
            ++i;
            continue;
        }
        std::size_t k = 1;
        while (k < length && i + k < n) {
            const unsigned char c = b[i + k];
            const bool ok = k == 1 ? (c >= lo && c <= hi) : (c >= 0x80 && c <= 0xBF);
            if (!ok) break;
            ++k;
        }
        if (k == length) {
            out.append(bytes.data() + i, length);
            i += length;
        } else if (i + k == n && !final) {
            return i;  // cut off by the end of the chunk: carried over
        } else {
            out += kReplacement;  // the maximal subpart up to the offending byte
            i += k;
        }
    }
    return n;
}

}  // namespace vx::terminal
