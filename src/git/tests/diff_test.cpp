/*
 * Checks commit details, commit patches and working tree diffs by flattening the results to short
 * strings and comparing whole lists, so a surplus or missing file, hunk or line shows up as well.
 * files_of covers the per-file counts, patch_of the hunks with their line numbers. The
 * repositories are built with the git program; the calls under test then read the commits, the
 * index or the working tree.
 */
#include "fixture.h"

namespace vx::git {
namespace {

using namespace testing;

// Gives texts such as "a.txt modified +2 -1". It also expects every file to come without an old
// path, since commit details report a rename as one deleted and one added file.
std::vector<std::string> files_of(const CommitDetail& d) {
    std::vector<std::string> out;
    for (const auto& f : d.files) {
        out.push_back(f.path + " " + f.status + " +" + std::to_string(f.additions) + " -" +
                      std::to_string(f.deletions));
        EXPECT_FALSE(f.old_path.has_value());
    }
    return out;
}

// A dash stands for a side on which the line does not exist: an added line has no old number, a
// deleted one no new number.
std::string lineno(const std::optional<std::uint32_t>& n) { return n ? std::to_string(*n) : "-"; }

// One text per file: its path, then per hunk the header and "origin old new content" per line.
std::vector<std::string> patch_of(const std::vector<FileDiff>& files) {
    std::vector<std::string> out;
    for (const auto& f : files) {
        std::string s = f.file_path;
        for (const auto& h : f.hunks) {
            s += " [" + h.header + "]";
            for (const auto& l : h.lines)
                s += " " + l.origin + lineno(l.old_lineno) + "," + lineno(l.new_lineno) + ":" + l.content;
        }
        out.push_back(s);
    }
    return out;
}

TEST(GitCommitDetail, FilesPerChangeKind) {
    Repo repo;
    const std::string root = repo.commit({{"a.txt", "1\n2\n3\n"}, {"b.txt", "b\n"}, {"old.txt", "o\n"}}, "root");
    repo.write("a.txt", "1\nzwei\n3\n4\n");
    fs::remove(repo.dir() / "b.txt");
    repo.write("bin.dat", std::string("\0\1\2", 3));
    repo.git({"mv", "old.txt", "new.txt"});
    repo.git({"add", "-A"});
    // The empty list adds no files, so this commits what the mv and add steps have staged. git's
    // own cleanup keeps spaces at the start of a line, so the expected "second" shows that the
    // detail trims the message.
    const std::string second = repo.commit({}, "  second  \n");

    // A root commit has no parent to compare with, so all its files count as added.
    auto first = git_commit_detail(repo.str(), root);
    ASSERT_TRUE(first.ok()) << first.error();
    EXPECT_EQ(files_of(first.value()),
              (std::vector<std::string>{"a.txt added +3 -0", "b.txt added +1 -0", "old.txt added +1 -0"}));

    auto detail = git_commit_detail(repo.str(), second);
    ASSERT_TRUE(detail.ok()) << detail.error();
    EXPECT_EQ(files_of(detail.value()),
              (std::vector<std::string>{"a.txt modified +2 -1", "b.txt deleted +0 -1", "bin.dat added +0 -0",
                                        "new.txt added +1 -0", "old.txt deleted +0 -1"}));
    EXPECT_EQ(detail->id, second);
    EXPECT_EQ(detail->short_id, second.substr(0, 7));
    EXPECT_EQ(detail->message, "second");
    EXPECT_EQ(detail->author, "Test Author");
    EXPECT_EQ(detail->email, "author@example.com");
}

TEST(GitCommitDetail, MalformedOrUnknownIdsFail) {
    Repo repo;
    const std::string id = repo.commit({{"f", "x\n"}}, "one");
    struct Case {
        std::string id, contains;
    };
    const Case cases[] = {
        {id.substr(0, 7), "; class=Odb (9); code=NotFound (-3)"},  // read as zero-padded: no such commit
        {std::string(40, 'z'), "; class=Invalid (3)"},
        {id + "0", "; class=Invalid (3)"},
    };
    // The same bad id goes to the detail, the diff and a hard reset. All three must refuse it, and
    // the unchanged HEAD after the loop shows that no reset took place.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        auto d = git_commit_detail(repo.str(), c.id);
        ASSERT_FALSE(d.ok());
        EXPECT_NE(d.error().find(c.contains), std::string::npos) << d.error();
        EXPECT_FALSE(git_commit_diff(repo.str(), c.id, std::nullopt).ok());
        EXPECT_FALSE(git_reset_to_commit(repo.str(), c.id, "hard").ok());
    }
    EXPECT_EQ(repo.head(), id);
}

TEST(GitCommitDiff, LinesWithNumbersAndNoEndOfFileNotice) {
    Repo repo;
    const std::string root = repo.commit({{"a.txt", "one\ntwo\nthree\n"}, {"bin.dat", std::string("\0\1", 2)}}, "root");
    // The last line has no newline on purpose. The patch must show it as "no end" alone, without
    // an extra entry for git's notice about the end of the file.
    const std::string next = repo.commit(
        {{"a.txt", "one\n2\nthree\nno end"}, {"bin.dat", std::string("\0\2", 2)}, {"c.txt", "c\n"}}, "next");

    auto root_patch = git_commit_diff(repo.str(), root, std::string("a.txt"));
    ASSERT_TRUE(root_patch.ok()) << root_patch.error();
    EXPECT_EQ(patch_of(root_patch.value()),
              std::vector<std::string>{"a.txt [@@ -0,0 +1,3 @@] +-,1:one\n +-,2:two\n +-,3:three\n"});

    auto patch = git_commit_diff(repo.str(), next, std::nullopt);
    ASSERT_TRUE(patch.ok()) << patch.error();
    EXPECT_EQ(patch_of(patch.value()),
              (std::vector<std::string>{
                  "a.txt [@@ -1,3 +1,4 @@]  1,1:one\n -2,-:two\n +-,2:2\n  3,3:three\n +-,4:no end",
                  "bin.dat",  // binary: a file without hunks
                  "c.txt [@@ -0,0 +1 @@] +-,1:c\n",
              }));
    // A path that the commit does not touch is no error; the filter just leaves an empty list.
    auto unchanged = git_commit_diff(repo.str(), next, std::string("missing.txt"));
    ASSERT_TRUE(unchanged.ok());
    EXPECT_TRUE(unchanged->empty());
}

TEST(GitDiff, StagedAndUnstagedChanges) {
    {
        SCOPED_TRACE("no commits: the staged diff lists every indexed file as added");
        Repo repo;
        repo.write("a.txt", "a\n");
        repo.write("d/b.txt", "b\n");
        repo.git({"add", "-A"});
        auto staged = git_diff(repo.str(), std::nullopt, true);
        ASSERT_TRUE(staged.ok()) << staged.error();
        EXPECT_EQ(patch_of(staged.value()),
                  (std::vector<std::string>{"a.txt [@@ -0,0 +1 @@] +-,1:a\n", "d/b.txt [@@ -0,0 +1 @@] +-,1:b\n"}));
    }
    Repo repo;
    repo.commit({{"a.txt", "a\n"}, {"b.txt", "b\n"}}, "base");
    repo.write("a.txt", "staged\n");
    repo.git({"add", "a.txt"});
    repo.write("b.txt", "unstaged\n");
    // An untracked file must not appear in either diff; neither expected list below names it.
    repo.write("untracked.txt", "u\n");
    auto staged = git_diff(repo.str(), std::nullopt, true);
    // An unset staged flag acts like false and compares the working tree with the index. a.txt is
    // the same in both by now, so only b.txt is listed, and the diff limited to a.txt is empty.
    auto unstaged = git_diff(repo.str(), std::nullopt, std::nullopt);
    auto only_a = git_diff(repo.str(), std::string("a.txt"), false);
    ASSERT_TRUE(staged.ok() && unstaged.ok() && only_a.ok());
    EXPECT_EQ(patch_of(staged.value()), std::vector<std::string>{"a.txt [@@ -1 +1 @@] -1,-:a\n +-,1:staged\n"});
    EXPECT_EQ(patch_of(unstaged.value()), std::vector<std::string>{"b.txt [@@ -1 +1 @@] -1,-:b\n +-,1:unstaged\n"});
    EXPECT_TRUE(only_a->empty());
}

}  // namespace
}  // namespace vx::git
