/*
 * Pins down how library errors become text and which paths may go into the index. git_error_text
 * joins the message with a class and a code name, and take_last_error fills its input from the
 * library's error state plus the return code it is given. The tables hold the exact strings, so a
 * changed label or number shows up here.
 */
#include <gtest/gtest.h>

#include "git/errors.h"
#include "git/repo.h"

namespace vx::git {
namespace {

TEST(GitErrorText, NamesClassAndCodeOnlyWhereTheTablesHaveThem) {
    struct Case {
        LibError e;
        std::string expected;
    };
    // Class and code are looked up separately, and a number without a name is dropped: class 0
    // with code -22 gives just the code, class 1 with code -1 just the class, and class 35 with
    // code -1 the bare message.
    const Case cases[] = {
        {{"msg", 4, -9}, "msg; class=Reference (4); code=UnbornBranch (-9)"},
        {{"msg", 0, -1}, "msg"},
        {{"msg", 6, -3}, "msg; class=Repository (6); code=NotFound (-3)"},
        {{"msg", 1, -1}, "msg; class=NoMemory (1)"},
        {{"msg", 34, -37}, "msg; class=Http (34); code=Timeout (-37)"},
        {{"msg", 33, -33}, "msg; class=Sha1 (33); code=HashsumMismatch (-33)"},
        {{"msg", 35, -1}, "msg"},
        {{"msg", 0, -22}, "msg; code=Uncommitted (-22)"},
        {{"msg", 0, -23}, "msg"},
        {{"msg", 0, -24}, "msg"},
        {{"msg", 0, -30}, "msg"},
        {{"msg", 0, -32}, "msg"},
        {{"msg", 0, -2}, "msg"},
        {{"msg", 2, -36}, "msg; class=Os (2); code=Owner (-36)"},
        {{"msg", 30, -21}, "msg; class=Filesystem (30); code=Invalid (-21)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(git_error_text(c.e), c.expected);
    }
}

TEST(GitErrorText, LastErrorIsReadOnceThenCleared) {
    ensure_library();
    git_error_set_str(GIT_ERROR_INDEX, "first failure");
    // Message and class come from the library's state, the code from the argument.
    EXPECT_EQ(git_error_text(take_last_error(-14)), "first failure; class=Index (10); code=Locked (-14)");
    // Nothing recorded any more: the unknown-error message with no class.
    EXPECT_EQ(git_error_text(take_last_error(-1)), "an unknown git error occurred");
}

TEST(GitErrorText, MessageBytesThatAreNotUtf8BecomeReplacementCharacters) {
    ensure_library();
    // The lone FF becomes one replacement character. E4 B8 is the cut-off start of a three-byte
    // character and also becomes one, not two. The complete character at the end stays.
    git_error_set_str(GIT_ERROR_OS, "bad \xFF name \xE4\xB8 end 中");
    EXPECT_EQ(git_error_text(take_last_error(-1)), "bad \xEF\xBF\xBD name \xEF\xBF\xBD end 中; class=Os (2)");
}

TEST(IndexPath, RefusesPathsThatAreNotPlainRelative) {
    struct Case {
        std::string in, result;
        bool ok;
    };
    // Dots matter only as the first part of a path: "a/../b" and ".hidden" pass, "./a" and "../a"
    // do not. Backslashes turn into slashes. The NUL case gives its length, since a plain literal
    // would end at "a".
    const Case cases[] = {
        {"src/a.vx", "src/a.vx", true},
        {"dir\\file.txt", "dir/file.txt", true},
        {".hidden", ".hidden", true},
        {"a/../b", "a/../b", true},
        {"", "repo path should not be empty", false},
        {"/etc/passwd", "repo path `/etc/passwd` should be relative", false},
        {"./a", "repo path `./a` should not start with `.`", false},
        {".", "repo path `.` should not start with `.`", false},
        {"../a", "repo path `../a` should not start with `..`", false},
        {std::string("a\0b", 3), std::string(text::kNulByte), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        auto r = index_path(c.in);
        ASSERT_EQ(r.ok(), c.ok);
        EXPECT_EQ(c.ok ? r.value() : r.error(), c.result);
    }
}

}  // namespace
}  // namespace vx::git
