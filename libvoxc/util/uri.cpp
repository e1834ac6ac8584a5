/*
 * Takes a URI text apart into scheme, authority, path, query and fragment, puts them back
 * together, and hashes them. fromString moves one position through the text, each step starting
 * where the last stopped, and ends with normalise; toString writes the parts back with their
 * separators.
 */
#include "util/uri.h"

#include <algorithm>

#include "util/hash.h"

namespace voxc {
namespace {

bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

void normalise(Uri& uri) {
    if (uri.scheme.empty() || uri.scheme == "file") std::replace(uri.path.begin(), uri.path.end(), '\\', '/');
    if (uri.scheme == "file" && uri.path.size() >= 2 && uri.path[1] == ':' && isAsciiLetter(uri.path[0]))
        uri.path.insert(uri.path.begin(), '/');
}

}  // namespace

Uri Uri::fromString(const std::string& text) {
    // ^(([^:/?#]+):)?(//([^/?#]*))?([^?#]*)(\?([^#]*))?(#(.*))?
    Uri uri;
    size_t pos = 0;
    size_t stop = text.find_first_of(":/?#");
    // The colon ends a scheme only when it comes before any slash, question mark or hash, so a/b:c
    // is all path.
    if (stop != std::string::npos && stop > 0 && text[stop] == ':') {
        uri.scheme = text.substr(0, stop);
        pos = stop + 1;
    }
    if (text.compare(pos, 2, "//") == 0) {
        size_t end = text.find_first_of("/?#", pos + 2);
        if (end == std::string::npos) end = text.size();
        uri.authority = text.substr(pos + 2, end - pos - 2);
        pos = end;
    }
    size_t end = text.find_first_of("?#", pos);
    if (end == std::string::npos) end = text.size();
    uri.path = text.substr(pos, end - pos);
    pos = end;
    if (pos < text.size() && text[pos] == '?') {
        end = text.find('#', pos);
        if (end == std::string::npos) end = text.size();
        uri.query = text.substr(pos + 1, end - pos - 1);
        pos = end;
    }
    if (pos < text.size() && text[pos] == '#') uri.fragment = text.substr(pos + 1);
    normalise(uri);
    return uri;
}

// Does not go through normalise, so backslashes in the path stay.
Uri Uri::create(const std::string& scheme, const std::string& path) {
    Uri uri;
    uri.scheme = scheme;
    uri.path = path;
    return uri;
}

std::string Uri::toString() const {
    std::string out;
    if (!scheme.empty()) out += scheme + ":";
    if (!authority.empty() || scheme == "file") out += "//" + authority;
    out += path;
    if (!query.empty()) out += "?" + query;
    if (!fragment.empty()) out += "#" + fragment;
    return out;
}

uint32_t UriHash::operator()(const Uri& uri) const {
    uint32_t s = 0;
    for (const std::string* part : {&uri.scheme, &uri.authority, &uri.path, &uri.query, &uri.fragment}) {
        uint32_t h = murmurHash2(*part);
        // Mixing in the running value makes the result depend on the order of the parts.
        s ^= h + 0x9e3779b9u + (s << 6) + (s >> 2);
    }
    return s;
}

}  // namespace voxc
