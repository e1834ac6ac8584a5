/*
 * Converts between raw text and its escaped form for quote, backslash, tab, newline and carriage
 * return; other bytes pass unchanged. Quoting adds the surrounding quotes, while decoding does not
 * strip them.
 */
#include "util/string_escapes.h"

namespace voxc {

std::string quoteStringLiteral(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 2);
    out += '"';
    for (char c : text) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\t': out += "\\t"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            default: out += c;
        }
    }
    out += '"';
    return out;
}

std::string decodeStringEscapes(std::string_view value) {
    std::string out;
    out.reserve(value.size());
    for (size_t i = 0; i < value.size(); ++i) {
        char c = value[i];
        // A backslash at the very end has nothing to escape and stays.
        if (c != '\\' || i + 1 == value.size()) {
            out += c;
            continue;
        }
        // Consuming both characters keeps an escaped backslash from starting another escape: \\n
        // decodes to a backslash and an n, not a newline.
        char escaped = value[++i];
        switch (escaped) {
            case '"':
            case '\\': out += escaped; break;
            case 't': out += '\t'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            default: out += c; out += escaped;
        }
    }
    return out;
}

}  // namespace voxc
