#include <functional>

#include "fixture.h"
#include "lib/json_writer.h"

namespace vx::git {
namespace {

using namespace testing;

const std::vector<std::pair<std::string, std::string>> kBase = {
    {"a.txt", "one\ntwo\nthree\n"},
    {"b.txt", "b1\nb2\n"},
    {".gitignore", "*.log\n"},
};

TEST(GitStatus, RecordsPerChangeKind) {
    struct Case {
        std::string name;
        std::function<void(Repo&)> change;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"unstaged edit",
         [](Repo& r) { r.write("a.txt", "one\n2\nthree\nfour\n"); },
         {"a.txt modified unstaged +2 -1"}},
        {"staged new file",
         [](Repo& r) {
             r.write("n.txt", "1\n2\n3\n");
             r.git({"add", "n.txt"});
         },
         {"n.txt added staged +3 -0"}},
        {"staged then edited again",
         [](Repo& r) {
             r.write("n.txt", "1\n2\n");
             r.git({"add", "n.txt"});
             r.write("n.txt", "1\n2\n3\n");
         },
         {"n.txt added staged +2 -0", "n.txt modified unstaged +1 -0"}},
        {"deleted on disk", [](Repo& r) { fs::remove(r.dir() / "a.txt"); }, {"a.txt deleted unstaged +0 -3"}},
        {"removed from the index only",
         [](Repo& r) {
             r.git({"rm", "-q", "--cached", "b.txt"});
         },
         {"b.txt deleted staged +0 -2", "b.txt untracked unstaged +0 -0"}},
        {"renamed and staged",
         [](Repo& r) {
             r.git({"mv", "a.txt", "c.txt"});
         },
         {"a.txt deleted staged +0 -3", "c.txt added staged +3 -0"}},
        {"untracked folder is recursed",
         [](Repo& r) {
             r.write("new/x.txt", "x\n");
             r.write("new/deep/y.txt", "y\n");
         },
         {"new/deep/y.txt untracked unstaged +0 -0", "new/x.txt untracked unstaged +0 -0"}},
        {"ignored files never appear", [](Repo& r) { r.write("debug.log", "noise\n"); }, {}},
        {"binary file counts no lines",
         [](Repo& r) {
             r.write("img.bin", std::string("\0\1\2\3\n", 5));
             r.git({"add", "img.bin"});
         },
         {"img.bin added staged +0 -0"}},
        {"conflict is one record",
         [](Repo& r) {
             r.git({"checkout", "-q", "-b", "other"});
             r.commit({{"a.txt", "theirs\n"}}, "theirs");
             r.git({"checkout", "-q", "main"});
             r.commit({{"a.txt", "ours\n"}}, "ours");
             EXPECT_NE(git_rc(r.dir(), {"merge", "-q", "other"}), 0);
         },
         {"a.txt conflicted unstaged +0 -0"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Repo repo;
        repo.commit(kBase, "base");
        c.change(repo);
        auto status = git_status(repo.str());
        ASSERT_TRUE(status.ok()) << status.error();
        EXPECT_EQ(describe(status.value()), c.expected);
        for (const auto& r : status.value()) EXPECT_FALSE(r.old_path.has_value());
    }
}

TEST(GitStatus, TypeChangeAloneGivesNoRecord) {
    Repo repo;
    repo.commit(kBase, "base");
    fs::remove(repo.dir() / "b.txt");
    fs::create_symlink("a.txt", repo.dir() / "b.txt");
    auto status = git_status(repo.str());
    ASSERT_TRUE(status.ok()) << status.error();
    EXPECT_TRUE(status->empty()) << describe(status.value())[0];
}

TEST(GitStatus, RepositoryWithoutCommitsComparesAgainstAnEmptyTree) {
    Repo repo;
    repo.write("a.txt", "1\n2\n");
    repo.write("loose.txt", "x\n");
    repo.git({"add", "a.txt"});
    auto status = git_status(repo.str());
    ASSERT_TRUE(status.ok()) << status.error();
    EXPECT_EQ(describe(status.value()),
              (std::vector<std::string>{"a.txt added staged +2 -0", "loose.txt untracked unstaged +0 -0"}));
}

TEST(GitStatus, ReplyIsCompactJsonInFieldOrder) {
    FileStatus s{"中/a\"b.txt", "modified", false, std::nullopt, 1, 2};
    EXPECT_EQ(
        write_json_compact(std::vector<FileStatus>{s}),
        R"([{"path":"中/a\"b.txt","status":"modified","staged":false,"old_path":null,"additions":1,"deletions":2}])");
    EXPECT_EQ(write_json_compact(RepoInfo{}), R"({"is_repo":false,"branch":null,"ahead":0,"behind":0})");
}

TEST(GitRepoInfo, BranchAndCountsPerRepositoryState) {
    {
        SCOPED_TRACE("no commits");
        Repo repo;
        auto info = git_repo_info(repo.str());
        EXPECT_TRUE(info.is_repo);
        EXPECT_FALSE(info.branch);
        EXPECT_EQ(info.ahead + info.behind, 0u);
    }
    {
        SCOPED_TRACE("detached HEAD");
        Repo repo;
        const std::string first = repo.commit({{"f", "1\n"}}, "one");
        repo.commit({{"f", "2\n"}}, "two");
        repo.git({"checkout", "-q", first});
        auto info = git_repo_info(repo.str());
        EXPECT_EQ(info.branch, "HEAD");
        EXPECT_EQ(info.ahead + info.behind, 0u);
    }
    {
        SCOPED_TRACE("branch without origin");
        Repo repo;
        repo.commit({{"f", "1\n"}}, "one");
        auto info = git_repo_info(repo.str());
        EXPECT_EQ(info.branch, "main");
        EXPECT_EQ(info.ahead + info.behind, 0u);
    }
}

TEST(GitRepoInfo, AheadTwoBehindOneAgainstOrigin) {
    TempDir remote_dir;
    git(remote_dir.path(), {"init", "-q", "--bare"});
    Repo repo;
    repo.commit({{"f", "1\n"}}, "base");
    repo.git({"remote", "add", "origin", remote_dir.str()});
    repo.git({"push", "-q", "origin", "main"});

    // Someone else pushes one commit; we fetch it but do not merge.
    TempDir other_parent;
    git(other_parent.path(), {"clone", "-q", remote_dir.str(), "other"});
    const fs::path other = other_parent.path() / "other";
    write_file(other / "g", "remote\n");
    git(other, {"add", "g"});
    git(other, {"commit", "-q", "-m", "remote work"});
    git(other, {"push", "-q", "origin", "main"});
    repo.git({"fetch", "-q", "origin"});

    repo.commit({{"f", "2\n"}}, "local one");
    repo.commit({{"f", "3\n"}}, "local two");
    auto info = git_repo_info(repo.str());
    EXPECT_EQ(info.branch, "main");
    EXPECT_EQ(info.ahead, 2u);
    EXPECT_EQ(info.behind, 1u);
}

}  // namespace
}  // namespace vx::git
