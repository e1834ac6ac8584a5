/*
 * Turns the library's per-thread error record into the texts the Git commands answer with.
 * take_last_error copies the message and class next to the failed call's code and clears the
 * record; git_error_text then adds the class and code names from the tables here. lib_error joins
 * both steps into an Error. It has to run before another library call on the same thread, which
 * could replace the record.
 */
#include "git/errors.h"

#include <git2.h>

#include <array>

#include "platform/text.h"

namespace vx::git {

namespace {

// Indexed by class number, so the order is fixed: 4 gives "Reference". Entry 0 only keeps the
// numbers aligned and is not read.
constexpr std::array<std::string_view, 35> kClassNames = {
    "",           "NoMemory", "Os",       "Invalid",    "Reference", "Zlib",     "Repository", "Config", "Regex",
    "Odb",        "Index",    "Object",   "Net",        "Tag",       "Tree",     "Indexer",    "Ssl",    "Submodule",
    "Thread",     "Stash",    "Checkout", "FetchHead",  "Merge",     "Ssh",      "Filter",     "Revert", "Callback",
    "CherryPick", "Describe", "Rebase",   "Filesystem", "Patch",     "Worktree", "Sha1",       "Http",
};

// A code without a name, such as -1, gives an empty view, and git_error_text then leaves the code
// part out.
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

}  // namespace

// Message "x" with class 4 and code -3 gives "x; class=Reference (4); code=NotFound (-3)".
std::string git_error_text(const LibError& e) {
    std::string out = e.message;
    // Also the bounds check for the table; its limit must follow the table's size.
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
        // Copied because the record belongs to the library and is cleared below.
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

Error lib_error(std::string_view prefix, int code) { return prefixed(prefix, git_error_text(take_last_error(code))); }

}  // namespace vx::git
