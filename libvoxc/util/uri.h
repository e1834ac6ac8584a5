#pragma once
// A URI split into its five parts; what sources and diagnostics are addressed by.
#include <cstdint>
#include <string>

namespace voxc {

struct Uri {
    std::string scheme, authority, path, query, fragment;

    // Splits like the generic URI syntax; for an empty or "file" scheme backslashes become "/", and a
    // "file" path that starts with a drive letter gets a leading "/". No percent-decoding.
    static Uri fromString(const std::string& text);
    static Uri create(const std::string& scheme, const std::string& path);

    std::string toString() const;
    const std::string& getLocalPath() const { return path; }
    bool empty() const {
        return scheme.empty() && authority.empty() && path.empty() && query.empty() && fragment.empty();
    }
    bool operator==(const Uri& other) const = default;
};

struct UriHash {
    uint32_t operator()(const Uri& uri) const;
};

}  // namespace voxc
