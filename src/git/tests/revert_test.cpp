/*
 * Checks git_revert_commit and git_reset_to_commit on a short history whose file contents are
 * known at each commit. The revert puts local changes into a stash, makes the new commit and then
 * brings the changes back, so its tests look at HEAD, the files, the stash list and the
 * REVERT_HEAD file together. What remains after a failure depends on how far the revert got. The
 * reset test runs the mode names through one table.
 */
#include "fixture.h"

namespace vx::git {
namespace {

using namespace testing;

// A repository with a configured identity and three commits touching a.txt and b.txt.
struct History : Repo {
    std::string first, second, third;
    History() {
        // The revert takes its author from the repository's configuration; without these two
        // values it fails, as a later test shows.
        git({"config", "user.name", "Reverter"});
        git({"config", "user.email", "reverter@example.com"});
        first = commit({{"a.txt", "a1\n"}, {"b.txt", "b1\n"}, {"c.txt", "c1\n"}}, "first");
        // The spaces around the text must not appear in the title of the revert commit.
        second = commit({{"a.txt", "a2\n"}}, "  second change \n");
        third = commit({{"b.txt", "b3\n"}}, "third");
    }
    std::string stash_list() const { return git({"stash", "list", "--format=%s"}); }
};

TEST(GitRevert, WithoutLocalChanges) {
    History repo;
    // Undoes a2 back to a1. The third commit touched only b.txt, so nothing stands in the way.
    auto id = git_revert_commit(repo.str(), repo.second);
    ASSERT_TRUE(id.ok()) << id.error();
    EXPECT_EQ(id->size(), 7u);
    EXPECT_EQ(repo.head().substr(0, 7), id.value());
    EXPECT_EQ(repo.git({"log", "-1", "--format=%B"}), "Revert \"second change\"\n");
    // The revert is a new commit on top of the third; the history below it stays as it was.
    EXPECT_EQ(repo.git({"rev-parse", "HEAD^"}), repo.third + "\n");
    EXPECT_EQ(repo.read("a.txt"), "a1\n");
    EXPECT_EQ(repo.git({"status", "--porcelain"}), "");
    EXPECT_EQ(repo.stash_list(), "");
    EXPECT_FALSE(fs::exists(repo.dir() / ".git" / "REVERT_HEAD"));
}

TEST(GitRevert, LocalChangesToOtherFilesComeBack) {
    History repo;
    repo.write("c.txt", "local edit\n");
    repo.write("untracked.txt", "stays\n");
    auto id = git_revert_commit(repo.str(), repo.second);
    ASSERT_TRUE(id.ok()) << id.error();
    EXPECT_EQ(repo.read("a.txt"), "a1\n");
    EXPECT_EQ(repo.read("c.txt"), "local edit\n");
    EXPECT_EQ(repo.read("untracked.txt"), "stays\n");
    // An empty list means the stash was dropped once its changes were back, not merely applied.
    EXPECT_EQ(repo.stash_list(), "");
}

TEST(GitRevert, ConflictLeavesMarkersTheRevertStateAndTheStash) {
    History repo;
    repo.commit({{"a.txt", "a4\n"}}, "fourth");  // a later change to the line the revert undoes
    repo.write("c.txt", "local edit\n");
    // The revert wants to turn a2 into a1 but finds a4, so git cannot merge the line. Unlike a
    // refused revert, this one stops halfway: the stash stays because the working tree now holds a
    // conflict.
    auto r = git_revert_commit(repo.str(), repo.second);
    ASSERT_FALSE(r.ok());
    EXPECT_NE(r.error().find("; class=Index (10)"), std::string::npos) << r.error();
    EXPECT_NE(repo.read("a.txt").find("<<<<<<<"), std::string::npos);
    EXPECT_TRUE(fs::exists(repo.dir() / ".git" / "REVERT_HEAD"));
    EXPECT_EQ(repo.stash_list(), "On main: auto-stash before revert\n");
    EXPECT_EQ(repo.read("c.txt"), "c1\n");  // kept safe in the stash
}

TEST(GitRevert, MergeCommitIsRefusedAndLocalChangesArePoppedBack) {
    History repo;
    // Branching from the first commit gives the merge two real parents, so a revert would need to
    // be told which side to keep.
    repo.git({"checkout", "-q", "-b", "side", repo.first});
    repo.commit({{"d.txt", "d\n"}}, "side");
    repo.git({"checkout", "-q", "main"});
    git_dated(repo.dir(), {"merge", "-q", "--no-ff", "-m", "merge", "side"}, repo.next_date());
    const std::string merge = repo.head();
    repo.write("c.txt", "local edit\n");
    auto r = git_revert_commit(repo.str(), merge);
    ASSERT_FALSE(r.ok());
    EXPECT_NE(r.error().find("class=Revert (25)"), std::string::npos) << r.error();
    // Nothing was started, so HEAD stays on the merge and the stashed edit can return at once.
    EXPECT_EQ(repo.head(), merge);
    EXPECT_EQ(repo.read("c.txt"), "local edit\n");
    EXPECT_EQ(repo.stash_list(), "");
}

TEST(GitRevert, WithoutIdentityFailsBeforeStashing) {
    Repo repo;
    const std::string first = repo.commit({{"a.txt", "1\n"}}, "first");
    repo.commit({{"a.txt", "2\n"}}, "second");
    repo.write("a.txt", "local\n");
    // The edit is still in place and no stash exists afterwards, so a missing identity is noticed
    // before any local change is moved.
    auto r = git_revert_commit(repo.str(), repo.head());
    ASSERT_FALSE(r.ok());
    EXPECT_NE(r.error().find("class=Config (7)"), std::string::npos) << r.error();
    EXPECT_EQ(repo.read("a.txt"), "local\n");
    EXPECT_EQ(repo.git({"stash", "list"}), "");
    (void)first;
}

TEST(GitReset, Modes) {
    struct Case {
        std::string mode;
        // index_reset is read only when tree_reset is false; a hard reset clears the staged list
        // as well, which its own branch checks.
        bool index_reset, tree_reset;
    };
    // Mode names are case-sensitive, and any of these unknown names, the empty one included, acts
    // as "mixed": "Hard" leaves the local files alone.
    const Case cases[] = {
        {"soft", false, false}, {"mixed", true, false}, {"hard", false, true},
        {"Hard", true, false},  {"SOFT", true, false},  {"", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("mode " + c.mode);
        // A fresh history per case, since each reset moves HEAD and may change files.
        History repo;
        repo.write("b.txt", "uncommitted\n");
        repo.write("new.txt", "untracked\n");
        ASSERT_TRUE(git_reset_to_commit(repo.str(), repo.first, c.mode).ok());
        EXPECT_EQ(repo.head(), repo.first);
        EXPECT_EQ(repo.read("new.txt"), "untracked\n");
        const std::string staged = repo.git({"diff", "--cached", "--name-only"});
        if (c.tree_reset) {
            EXPECT_EQ(repo.read("b.txt"), "b1\n");
            EXPECT_EQ(repo.read("a.txt"), "a1\n");
            EXPECT_EQ(staged, "");
        } else {
            EXPECT_EQ(repo.read("b.txt"), "uncommitted\n");
            EXPECT_EQ(repo.read("a.txt"), "a2\n");
            // After a soft reset the index still holds a2 and b3 while HEAD has a1 and b1, so both
            // files count as staged. A mixed reset sets the index to the first commit, leaving
            // nothing staged.
            EXPECT_EQ(staged, c.index_reset ? "" : "a.txt\nb.txt\n");
        }
    }
}

}  // namespace
}  // namespace vx::git
