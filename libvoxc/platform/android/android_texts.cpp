/*
 * Converts text from the language's escaped form to plain text and from there to the form each
 * place in XML needs. The escaping functions share appendEntity and differ in how they treat
 * quotes and whitespace. They expect decoded text and should be applied once, since a second pass
 * would escape the first one's ampersands and backslashes.
 */
#include "platform/android/android_texts.h"

#include <regex>

#include "util/string_escapes.h"

namespace voxc::android {

std::string decodedText(const AnnotationArgumentMap& arguments, const NamePtr& name) {
    return decodeStringEscapes(arguments.text(name));
}

namespace {
// Appends the entity of an XML special character; false for any other character.
bool appendEntity(char c, bool quotes, std::string& out) {
    // When the result is false nothing has been appended, so the caller still has to handle the
    // character.
    switch (c) {
        case '&': out += "&amp;"; return true;
        case '<': out += "&lt;"; return true;
        case '>': out += "&gt;"; return true;
        case '"':
            if (!quotes) return false;
            out += "&quot;";
            return true;
        case '\'':
            if (!quotes) return false;
            out += "&apos;";
            return true;
        default: return false;
    }
}
}  // namespace

// Works byte by byte, which leaves UTF-8 intact because the bytes of multi-byte characters are
// never ASCII. For example, a<"b" becomes a&lt;&quot;b&quot;.
std::string attributeEscaped(std::string_view text) {
    std::string out;
    for (char c : text)
        if (!appendEntity(c, true, out)) out += c;
    return out;
}

std::string elementEscaped(std::string_view text) {
    std::string out;
    for (char c : text)
        if (!appendEntity(c, false, out)) out += c;
    return out;
}

std::string stringResourceEscaped(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        // Asked without quotes, so that both kinds of quote reach the switch and get a backslash
        // there instead of an entity.
        if (appendEntity(c, false, out)) continue;
        switch (c) {
            case '\\': out += "\\\\"; break;
            case '\'': out += "\\'"; break;
            case '"': out += "\\\""; break;
            case '\n': out += "\\n"; break;
            case '\t': out += "\\t"; break;
            case '@':
            case '?':
                // Only the first character can start a reference, so a@b stays as it is while @b
                // becomes \@b.
                if (i == 0) out += '\\';
                out += c;
                break;
            case ' ':
                if (i == 0 || i + 1 == text.size() || text[i - 1] == ' ') out += "\\u0020";
                else out += c;
                break;
            default: out += c;
        }
    }
    return out;
}

bool isResourceLocale(const std::string& locale) {
    // The whole text has to match, so slashes and dots cannot appear anywhere: zh-rCN passes,
    // zh-CN and zh-rCN/x do not. The pattern is compiled once, on first use.
    static const std::regex pattern("[a-z]{2,3}(-r([A-Z]{2}|[0-9]{3}))?|b\\+[a-zA-Z]{2,8}(\\+[a-zA-Z0-9]{1,8})*");
    return std::regex_match(locale, pattern);
}

}  // namespace voxc::android
