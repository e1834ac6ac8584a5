#include "errors.h"

#include <git2.h>

#include <array>
#include <cstdint>

namespace vx::git {

namespace {

constexpr std::array<std::string_view, 35> kClassNames = {
    "",          "NoMemory", "Os",       "Invalid",    "Reference", "Zlib",       "Repository",
    "Config",    "Regex",    "Odb",      "Index",      "Object",    "Net",        "Tag",
    "Tree",      "Indexer",  "Ssl",      "Submodule",  "Thread",    "Stash",      "Checkout",
    "FetchHead", "Merge",    "Ssh",      "Filter",     "Revert",    "Callback",   "CherryPick",
    "Describe",  "Rebase",   "Filesystem", "Patch",    "Worktree",  "Sha1",       "Http",
};

std::string_view code_name(int code) {
    switch (code) {
        case -3: return "NotFound";
        case -4: return "Exists";
        case -5: return "Ambiguous";
        case -6: return "BufSize";
        case -7: return "User";
        case -8: return "BareRepo";
        case -9: return "UnbornBranch";
        case -10: return "Unmerged";
        case -11: return "NotFastForward";
        case -12: return "InvalidSpec";
        case -13: return "Conflict";
        case -14: return "Locked";
        case -15: return "Modified";
        case -16: return "Auth";
        case -17: return "Certificate";
        case -18: return "Applied";
        case -19: return "Peel";
        case -20: return "Eof";
        case -21: return "Invalid";
        case -22: return "Uncommitted";
        case -33: return "HashsumMismatch";
        case -34: return "IndexDirty";
        case -35: return "ApplyFail";
        case -36: return "Owner";
        case -37: return "Timeout";
        default: return {};
    }
}

// Length of the valid UTF-8 sequence at s[i], or 0 when none starts there. `bad` receives how many bytes
// form the maximal invalid prefix to replace by one U+FFFD.
std::size_t valid_sequence(std::string_view s, std::size_t i, std::size_t& bad) {
    auto byte = [&](std::size_t k) { return static_cast<std::uint8_t>(s[k]); };
    const std::uint8_t b0 = byte(i);
    bad = 1;
    if (b0 < 0x80) return 1;
    std::size_t len;
    std::uint8_t lo = 0x80, hi = 0xBF;  // range of the second byte
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        len = 2;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        len = 3;
        if (b0 == 0xE0) lo = 0xA0;
        if (b0 == 0xED) hi = 0x9F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        len = 4;
        if (b0 == 0xF0) lo = 0x90;
        if (b0 == 0xF4) hi = 0x8F;
    } else {
        return 0;
    }
    for (std::size_t k = 1; k < len; ++k) {
        if (i + k >= s.size()) { bad = k; return 0; }
        const std::uint8_t b = byte(i + k);
        const bool ok = k == 1 ? (b >= lo && b <= hi) : (b >= 0x80 && b <= 0xBF);
        if (!ok) { bad = k; return 0; }
    }
    return len;
}

}  // namespace

std::string utf8_lossy(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    std::size_t i = 0;
    while (i < bytes.size()) {
        std::size_t bad = 0;
        if (std::size_t n = valid_sequence(bytes, i, bad)) {
            out.append(bytes.substr(i, n));
            i += n;
        } else {
            out += "\xEF\xBF\xBD";
            i += bad;
        }
    }
    return out;
}

bool is_valid_utf8(std::string_view bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
        std::size_t bad = 0;
        std::size_t n = valid_sequence(bytes, i, bad);
        if (n == 0) return false;
        i += n;
    }
    return true;
}

std::string git_error_text(const LibError& e) {
    std::string out = e.message;
    if (e.klass >= 1 && e.klass <= 34) {
        out += "; class=";
        out += kClassNames[static_cast<std::size_t>(e.klass)];
        out += " (" + std::to_string(e.klass) + ")";
    }
    if (std::string_view name = code_name(e.code); !name.empty()) {
        out += "; code=";
        out += name;
        out += " (" + std::to_string(e.code) + ")";
    }
    return out;
}

LibError take_last_error(int code) {
    LibError e;
    e.code = code;
    const git_error* last = git_error_last();
    if (last && last->message) {
        e.message = utf8_lossy(last->message);
        e.klass = last->klass;
    } else {
        e.message = std::string(text::kUnknownError);
        e.klass = 0;
    }
    git_error_clear();
    return e;
}

Error lib_error(int code) { return error(git_error_text(take_last_error(code))); }

Error lib_error(std::string_view prefix, int code) {
    return prefixed(prefix, git_error_text(take_last_error(code)));
}

}  // namespace vx::git
