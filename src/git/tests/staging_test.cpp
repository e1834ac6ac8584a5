/*
 * Runs the stage, unstage, discard and commit calls against real repositories and checks what they
 * leave in the index, on disk and in history. Each test builds its own repository, sets up a state
 * with file writes and the git program, then makes the call under test. The outcome is read back
 * through status_of, the git program or the files themselves. In the status texts, `staged` means
 * the index differs from HEAD and `unstaged` that the disk differs from the index, so one path can
 * be followed as a call moves it between the two.
 */
#include <functional>

#include "fixture.h"

namespace vx::git {
namespace {

using namespace testing;

// A failed status is recorded as a test failure and returned as "<error>", so the caller's
// comparison fails too instead of reading a value that isn't there.
std::vector<std::string> status_of(const Repo& repo) {
    auto s = git_status(repo.str());
    EXPECT_TRUE(s.ok()) << s.error();
    return s.ok() ? describe(s.value()) : std::vector<std::string>{"<error>"};
}

// A repository with one commit: a.txt (2 lines), b.txt (1 line) and an ignore rule for *.log.
struct BasedRepo : Repo {
    // The line counts expected below come from these contents: putting one different line in place
    // of the two in a.txt shows as +1 -2, and losing b.txt as +0 -1.
    BasedRepo() { commit({{"a.txt", "one\ntwo\n"}, {"b.txt", "b\n"}, {".gitignore", "*.log\n"}}, "base"); }
};

// The path is looked up on disk at the time of the call: what is there gets staged, and a tracked
// path that is gone is staged as a deletion.
TEST(GitStage, StagesEditsDeletionsAndLinksByTheirDiskState) {
    struct Case {
        std::string name, file;
        std::function<void(Repo&)> change;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"edited file", "a.txt", [](Repo& r) { r.write("a.txt", "one\n"); }, {"a.txt modified staged +0 -1"}},
        {"file deleted on disk stages the deletion",
         "b.txt",
         [](Repo& r) { fs::remove(r.dir() / "b.txt"); },
         {"b.txt deleted staged +0 -1"}},
        {"only the named file",
         "c.txt",
         [](Repo& r) {
             r.write("c.txt", "c\n");
             // A second new file shows that staging is limited to the named path. It stays
             // untracked, and untracked files report +0 -0 whatever they hold.
             r.write("d.txt", "d\n");
         },
         {"c.txt added staged +1 -0", "d.txt untracked unstaged +0 -0"}},
        {"path neither on disk nor tracked changes nothing", "ghost.txt", [](Repo&) {}, {}},
        // A link whose target is gone is still a link on disk, not a deleted file.
        {"dangling link is staged as a link",
         "link",
         [](Repo& r) { fs::create_symlink("missing", r.dir() / "link"); },
         {"link added staged +1 -0"}},
    };
    // A fresh repository for each case keeps one case's index out of the next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BasedRepo repo;
        c.change(repo);
        auto r = git_stage(repo.str(), c.file);
        ASSERT_TRUE(r.ok()) << r.error();
        EXPECT_EQ(status_of(repo), c.expected);
    }
}

TEST(GitStage, RefusesAbsoluteAndDotLedPaths) {
    BasedRepo repo;
    // This file exists and is tracked, so the refusal can only come from the form of the path.
    const std::string abs = (repo.dir() / "a.txt").string();
    EXPECT_EQ(git_stage(repo.str(), abs).error(), "repo path `" + abs + "` should be relative");
    EXPECT_EQ(git_stage(repo.str(), "../a.txt").error(), "repo path `../a.txt` should not start with `..`");
    EXPECT_EQ(git_stage(repo.str(), "").error(), "repo path should not be empty");
}

TEST(GitStage, BareRepositoryHasNoWorkingDirectory) {
    TempDir dir;
    // A bare repository has no files on disk to stage from, so the call has to fail whatever the
    // path is.
    git(dir.path(), {"init", "-q", "--bare"});
    EXPECT_EQ(git_stage(dir.str(), "a.txt").error(), "无工作目录");
}

TEST(GitUnstage, NewFileBecomesUntrackedAndStaysOnDisk) {
    BasedRepo repo;
    repo.write("n.txt", "n\n");
    // Staging with the git program keeps this test independent of git_stage.
    repo.git({"add", "n.txt"});
    ASSERT_TRUE(git_unstage(repo.str(), "n.txt").ok());
    // HEAD has no n.txt, so going back to HEAD means dropping the index entry; the file then
    // counts as untracked.
    EXPECT_EQ(status_of(repo), std::vector<std::string>{"n.txt untracked unstaged +0 -0"});
    EXPECT_TRUE(repo.exists("n.txt"));
}

TEST(GitUnstage, KeepsTheWorkingTreeEdit) {
    BasedRepo repo;
    repo.write("a.txt", "changed\n");
    repo.git({"add", "a.txt"});
    ASSERT_TRUE(git_unstage(repo.str(), "a.txt").ok());
    // Only the index went back to HEAD. The one new line against the two committed ones is the
    // same +1 -2, now on the unstaged side.
    EXPECT_EQ(status_of(repo), std::vector<std::string>{"a.txt modified unstaged +1 -2"});
}

TEST(GitUnstage, WithoutCommitsFailsWithTheUnbornBranchText) {
    // HEAD points to a branch with no commit yet, so there is no tree to take the old entry from.
    // git_unstage_all accepts this same state and empties the index.
    Repo repo;
    repo.write("a.txt", "a\n");
    repo.git({"add", "a.txt"});
    auto r = git_unstage(repo.str(), "a.txt");
    ASSERT_FALSE(r.ok());
    // Only the end of the message is compared, which leaves the wording before it free to change.
    EXPECT_NE(r.error().find("; class=Reference (4); code=UnbornBranch (-9)"), std::string::npos) << r.error();
}

TEST(GitStageAll, StagesNewEditedAndDeletedButNotIgnored) {
    BasedRepo repo;
    repo.write("a.txt", "one\ntwo\nthree\n");
    fs::remove(repo.dir() / "b.txt");
    // A file in a new folder is staged under its own full path, not as a folder.
    repo.write("dir/n.txt", "n\n");
    repo.write("x.log", "ignored\n");
    ASSERT_TRUE(git_stage_all(repo.str()).ok());
    EXPECT_EQ(status_of(repo), (std::vector<std::string>{"a.txt modified staged +1 -0", "b.txt deleted staged +0 -1",
                                                         "dir/n.txt added staged +1 -0"}));
}

TEST(GitStageAll, LeavesOutWhatAnInterruptedSaveLeftBehindUnlessItIsTracked) {
    BasedRepo repo;
    // Two shapes of temporary name are covered, one in a subfolder and one at the root, next to a
    // normal file that must still be staged.
    repo.write("dir/.n.vx.vexorin-tmp-4711-0123456789ab", "half\n");
    repo.write(".a.txt.tmp-0123456789ab", "half\n");
    repo.write("dir/n.vx", "n\n");
    // Neither listed nor staged as a change of the user's.
    EXPECT_EQ(status_of(repo), (std::vector<std::string>{"dir/n.vx untracked unstaged +0 -0"}));
    ASSERT_TRUE(git_stage_all(repo.str()).ok());
    EXPECT_EQ(status_of(repo), (std::vector<std::string>{"dir/n.vx added staged +1 -0"}));
    // The status hides these leftovers, so it could not show one staged by mistake; the index is
    // listed directly.
    EXPECT_EQ(repo.git({"ls-files"}), ".gitignore\na.txt\nb.txt\ndir/n.vx\n");

    // One that somebody committed is the repository's own file like any other.
    repo.git({"add", "-f", ".a.txt.tmp-0123456789ab"});
    // This also commits dir/n.vx, which was still staged, so the last check can expect a single
    // name.
    repo.git({"commit", "-q", "-m", "tracked"});
    repo.write(".a.txt.tmp-0123456789ab", "changed\n");
    ASSERT_TRUE(git_stage_all(repo.str()).ok());
    EXPECT_EQ(repo.git({"diff", "--cached", "--name-only"}), ".a.txt.tmp-0123456789ab\n");
}

TEST(GitUnstageAll, ResetsTheIndexAndKeepsEveryChange) {
    {
        SCOPED_TRACE("with commits");
        BasedRepo repo;
        repo.write("a.txt", "x\n");
        repo.write("n.txt", "n\n");
        repo.git({"add", "-A"});
        ASSERT_TRUE(git_unstage_all(repo.str()).ok());
        EXPECT_EQ(status_of(repo),
                  (std::vector<std::string>{"a.txt modified unstaged +1 -2", "n.txt untracked unstaged +0 -0"}));
    }
    {
        SCOPED_TRACE("without commits the index is emptied");
        Repo repo;
        repo.write("a.txt", "a\n");
        repo.write("d/b.txt", "b\n");
        repo.git({"add", "-A"});
        ASSERT_TRUE(git_unstage_all(repo.str()).ok());
        // Listing the index proves it is empty without relying on the status call.
        EXPECT_EQ(repo.git({"ls-files"}), "");
        EXPECT_EQ(status_of(repo),
                  (std::vector<std::string>{"a.txt untracked unstaged +0 -0", "d/b.txt untracked unstaged +0 -0"}));
    }
}

TEST(GitDiscardFile, RestoresHeadInIndexAndWorkingTree) {
    BasedRepo repo;
    repo.write("a.txt", "staged\n");
    repo.git({"add", "a.txt"});
    // HEAD, the index and the disk now hold three different texts, so restoring only one side
    // would be noticed.
    repo.write("a.txt", "staged\nand more\n");
    fs::remove(repo.dir() / "b.txt");
    ASSERT_TRUE(git_discard_file(repo.str(), "a.txt").ok());
    EXPECT_EQ(repo.read("a.txt"), "one\ntwo\n");
    // a.txt is missing from the list because its index entry and its file both match HEAD again.
    // The deletion of b.txt remains, as only the named path is discarded.
    EXPECT_EQ(status_of(repo), std::vector<std::string>{"b.txt deleted unstaged +0 -1"});
    ASSERT_TRUE(git_discard_file(repo.str(), "b.txt").ok());
    EXPECT_EQ(repo.read("b.txt"), "b\n");
}

// There is no committed version to restore, so the call succeeds and changes nothing;
// git_discard_all does delete such files.
TEST(GitDiscardFile, LeavesAnUntrackedFileAlone) {
    BasedRepo repo;
    repo.write("new.txt", "keep me\n");
    ASSERT_TRUE(git_discard_file(repo.str(), "new.txt").ok());
    EXPECT_EQ(repo.read("new.txt"), "keep me\n");
}

TEST(GitDiscardFile, GlobCharactersNameOnlyThatFile) {
    Repo repo;
    // Read as patterns, `a[1].txt` would match a1.txt and `x*.txt` would match xy.txt as well, so
    // each name has a neighbour that a glob match would wrongly restore.
    repo.commit({{"a[1].txt", "bracket\n"}, {"a1.txt", "plain\n"}, {"x*.txt", "star\n"}, {"xy.txt", "xy\n"}}, "base");
    for (const char* f : {"a[1].txt", "a1.txt", "x*.txt", "xy.txt"}) repo.write(f, "edited\n");
    ASSERT_TRUE(git_discard_file(repo.str(), "a[1].txt").ok());
    ASSERT_TRUE(git_discard_file(repo.str(), "x*.txt").ok());
    EXPECT_EQ(repo.read("a[1].txt"), "bracket\n");
    EXPECT_EQ(repo.read("x*.txt"), "star\n");
    EXPECT_EQ(repo.read("a1.txt"), "edited\n");
    EXPECT_EQ(repo.read("xy.txt"), "edited\n");
}

TEST(GitDiscardAll, RestoresTrackedFilesAndDeletesUntrackedOnes) {
    BasedRepo repo;
    repo.write("a.txt", "changed\n");
    repo.git({"add", "a.txt"});
    fs::remove(repo.dir() / "b.txt");
    repo.write("loose.txt", "x\n");
    repo.write("tmp/deep/file.txt", "x\n");
    // Matches the ignore rule, so it must survive although it is not tracked either.
    repo.write("keep.log", "ignored\n");
    fs::create_directories(repo.dir() / "sub");
    // From a subfolder: the whole repository is discarded.
    ASSERT_TRUE(git_discard_all((repo.dir() / "sub").string()).ok());
    EXPECT_EQ(repo.read("a.txt"), "one\ntwo\n");
    EXPECT_EQ(repo.read("b.txt"), "b\n");
    EXPECT_FALSE(repo.exists("loose.txt"));
    EXPECT_FALSE(repo.exists("tmp/deep/file.txt"));
    EXPECT_TRUE(fs::is_directory(repo.dir() / "tmp/deep"));  // emptied folders stay
    EXPECT_EQ(repo.read("keep.log"), "ignored\n");
    // Neither the ignored file nor the emptied folders count as changes.
    EXPECT_EQ(status_of(repo), std::vector<std::string>{});
}

TEST(GitDiscardAll, NeverDeletesAnUntrackedNestedRepository) {
    BasedRepo repo;
    const fs::path nested = repo.dir() / "vendor" / "lib";
    fs::create_directories(nested);
    git(nested, {"init", "-q"});
    write_file(nested / "code.txt", "precious\n");
    git(nested, {"add", "code.txt"});
    // With a commit of its own, the nested repository has history as well as files to lose; both
    // are checked after the discard.
    git(nested, {"commit", "-q", "-m", "nested history"});
    ASSERT_TRUE(git_discard_all(repo.str()).ok());
    EXPECT_EQ(read_file(nested / "code.txt"), "precious\n");
    EXPECT_EQ(git(nested, {"log", "--format=%s"}), "nested history\n");
}

TEST(GitCommit, FirstCommitHasNoParentAndTheIndexTree) {
    Repo repo;
    repo.git({"config", "user.name", "Configured Name"});
    repo.git({"config", "user.email", "configured@example.com"});
    repo.write("a.txt", "a\n");
    repo.write("d/b.txt", "b\n");
    // Left out of the index, so it must be missing from the committed tree.
    repo.write("unstaged.txt", "u\n");
    repo.git({"add", "a.txt", "d/b.txt"});
    // The blank lines and trailing spaces must reach the commit unchanged, with no tidying of the
    // message.
    auto id = git_commit(repo.str(), "\n\nfirst message  \n\n");
    ASSERT_TRUE(id.ok()) << id.error();
    // The call returns the first seven hex digits of the id, compared with HEAD below.
    ASSERT_EQ(id->size(), 7u);
    EXPECT_EQ(id->find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_EQ(repo.head().substr(0, 7), id.value());
    EXPECT_EQ(repo.git({"ls-tree", "-r", "--name-only", "HEAD"}), "a.txt\nd/b.txt\n");
    // The output has a commit's id followed by its parents' ids, so a lone id means a commit
    // without a parent.
    EXPECT_EQ(repo.git({"rev-list", "--parents", "HEAD"}), repo.head() + "\n");
    EXPECT_EQ(repo.git({"log", "-1", "--format=%an <%ae>"}), "Configured Name <configured@example.com>\n");
    const std::string raw = repo.git({"cat-file", "commit", "HEAD"});
    // The first empty line ends the commit's headers. Skipping those two newlines leaves the
    // message with its own leading blank lines.
    EXPECT_EQ(raw.substr(raw.find("\n\n") + 2), "\n\nfirst message  \n\n");
    EXPECT_EQ(git_repo_info(repo.str()).branch, "main");
}

TEST(GitCommit, SecondCommitHasHeadAsParentAndFallsBackToUser) {
    BasedRepo repo;
    const std::string parent = repo.head();
    repo.write("a.txt", "new\n");
    ASSERT_TRUE(git_stage(repo.str(), "a.txt").ok());
    auto id = git_commit(repo.str(), "second");
    ASSERT_TRUE(id.ok()) << id.error();
    EXPECT_EQ(repo.git({"rev-parse", "HEAD^"}), parent + "\n");
    // This test configures no name, so "User" is expected for both author and committer.
    EXPECT_EQ(repo.git({"log", "-1", "--format=%an|%cn"}), "User|User\n");
    EXPECT_EQ(repo.git({"show", "HEAD:a.txt"}), "new\n");
    // write-tree gives the id of the tree the index describes; equal ids mean the index matches
    // the new commit and nothing is left staged.
    EXPECT_EQ(repo.git({"rev-parse", "HEAD^{tree}"}), repo.git({"write-tree"}));
}

}  // namespace
}  // namespace vx::git
