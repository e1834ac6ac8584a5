/*
 * Runs the service's branch, checkout and remote calls on temporary repositories and compares the
 * outcome with expected lists, with the git program's view or with parts of the error text. Setup
 * goes mostly through the git program and the action under test through the service. Refused calls
 * are matched by the start of their message or by the class and code at its end, which leaves the
 * library's own wording in between open.
 */
#include "fixture.h"

namespace vx::git {
namespace {

using namespace testing;

// Flattens each branch to one string, so order, flags and upstream are compared at once: a current
// main that tracks origin gives "main * <- origin/main". A failed call is recorded as a test
// failure and gives an empty list.
std::vector<std::string> branches_of(const Repo& repo) {
    auto b = git_branches(repo.str());
    EXPECT_TRUE(b.ok()) << b.error();
    std::vector<std::string> out;
    if (!b.ok()) return out;
    for (const auto& x : b.value())
        out.push_back(x.name + (x.is_current ? " *" : "") + (x.is_remote ? " remote" : "") +
                      (x.upstream ? " <- " + *x.upstream : ""));
    return out;
}

TEST(GitBranches, LocalFirstThenRemoteWithoutSymbolicHeads) {
    TempDir remote;
    git(remote.path(), {"init", "-q", "--bare"});
    Repo repo;
    repo.commit({{"f", "1\n"}}, "one");
    repo.git({"remote", "add", "origin", remote.str()});
    repo.git({"push", "-q", "-u", "origin", "main"});
    repo.git({"branch", "dev"});
    // A plain ref with HEAD inside its name, next to the symbolic origin/HEAD made below. The
    // expected list holds neither of them, just origin/main on the remote side.
    repo.git({"update-ref", "refs/remotes/origin/feature/HEAD-fix", "main"});
    repo.git({"symbolic-ref", "refs/remotes/origin/HEAD", "refs/remotes/origin/main"});
    EXPECT_EQ(branches_of(repo), (std::vector<std::string>{"dev", "main * <- origin/main", "origin/main remote"}));

    // With a detached HEAD no branch is current, so main loses its star but keeps its upstream.
    repo.git({"checkout", "-q", "--detach"});
    EXPECT_EQ(branches_of(repo), (std::vector<std::string>{"dev", "main <- origin/main", "origin/main remote"}));
}

TEST(GitBranches, CreateAndDelete) {
    {
        SCOPED_TRACE("no commits");
        Repo repo;
        EXPECT_EQ(branches_of(repo), std::vector<std::string>{});
        // HEAD names a branch that has no commit yet, so there is nothing for dev to point at.
        // This error comes without the prefix that the duplicate name further down gets.
        auto r = git_create_branch(repo.str(), "dev");
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(r.error().find("创建分支失败"), std::string::npos) << "the unborn text is bare: " << r.error();
        EXPECT_NE(r.error().find("class=Reference (4)"), std::string::npos) << r.error();
    }
    Repo repo;
    repo.commit({{"f", "1\n"}}, "one");
    ASSERT_TRUE(git_create_branch(repo.str(), "dev").ok());
    EXPECT_EQ(repo.git({"rev-parse", "dev"}), repo.head() + "\n");
    EXPECT_EQ(git_repo_info(repo.str()).branch, "main");  // HEAD did not move

    auto again = git_create_branch(repo.str(), "dev");
    ASSERT_FALSE(again.ok());
    // rfind with position 0 can match at the very start alone, so this is a prefix test.
    EXPECT_EQ(again.error().rfind("创建分支失败: ", 0), 0u) << again.error();
    EXPECT_NE(again.error().find("; code=Exists (-4)"), std::string::npos) << again.error();

    auto missing = git_delete_branch(repo.str(), "nope");
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error().rfind("找不到分支 'nope': ", 0), 0u) << missing.error();
    EXPECT_NE(missing.error().find("; code=NotFound (-3)"), std::string::npos) << missing.error();

    // main is checked out, so deleting it must fail, and for a reason other than a branch that was
    // not found.
    auto current = git_delete_branch(repo.str(), "main");
    ASSERT_FALSE(current.ok());
    EXPECT_EQ(current.error().find("找不到分支"), std::string::npos) << current.error();

    ASSERT_TRUE(git_delete_branch(repo.str(), "dev").ok());
    EXPECT_EQ(branches_of(repo), std::vector<std::string>{"main *"});
}

TEST(GitCheckoutBranch, BranchCommitAndRemoteTargets) {
    TempDir remote;
    git(remote.path(), {"init", "-q", "--bare"});
    Repo repo;
    // This id is where dev and origin/main stay, because both are set before the second commit.
    // Content "1\n" therefore means the old commit and "2\n" means main.
    const std::string first = repo.commit({{"f", "1\n"}}, "one");
    repo.git({"remote", "add", "origin", remote.str()});
    repo.git({"push", "-q", "origin", "main"});
    repo.git({"branch", "dev"});
    repo.commit({{"f", "2\n"}}, "two");

    ASSERT_TRUE(git_checkout_branch(repo.str(), "dev").ok());
    EXPECT_EQ(repo.git({"symbolic-ref", "HEAD"}), "refs/heads/dev\n");
    EXPECT_EQ(repo.read("f"), "1\n");

    ASSERT_TRUE(git_checkout_branch(repo.str(), "main").ok());
    EXPECT_EQ(repo.read("f"), "2\n");

    ASSERT_TRUE(git_checkout_branch(repo.str(), first).ok());
    EXPECT_EQ(git_repo_info(repo.str()).branch, "HEAD");
    EXPECT_EQ(repo.head(), first);

    // Back to main first: HEAD already sits detached on the same commit that origin/main names, so
    // without this step a checkout that did nothing would pass.
    ASSERT_TRUE(git_checkout_branch(repo.str(), "main").ok());
    ASSERT_TRUE(git_checkout_branch(repo.str(), "origin/main").ok());
    EXPECT_EQ(git_repo_info(repo.str()).branch, "HEAD");
    EXPECT_EQ(repo.head(), first);

    auto unknown = git_checkout_branch(repo.str(), "no-such");
    ASSERT_FALSE(unknown.ok());
    EXPECT_EQ(unknown.error().rfind("找不到分支 'no-such': ", 0), 0u) << unknown.error();
}

TEST(GitCheckoutBranch, ConflictingLocalChangeStopsAndChangesNothing) {
    Repo repo;
    repo.commit({{"f", "1\n"}}, "one");
    repo.git({"branch", "dev"});
    repo.commit({{"f", "2\n"}}, "two");
    // The edit differs from both main ("2\n") and dev ("1\n"), so switching would lose it. The
    // call has to stop with a conflict and leave file and branch alone.
    repo.write("f", "local edit\n");
    auto r = git_checkout_branch(repo.str(), "dev");
    ASSERT_FALSE(r.ok());
    EXPECT_NE(r.error().find("; class=Checkout (20); code=Conflict (-13)"), std::string::npos) << r.error();
    EXPECT_EQ(repo.read("f"), "local edit\n");
    EXPECT_EQ(git_repo_info(repo.str()).branch, "main");
}

TEST(GitRemotes, ListAddRemove) {
    Repo repo;
    auto none = git_list_remotes(repo.str());
    ASSERT_TRUE(none.ok());
    EXPECT_TRUE(none->empty());

    ASSERT_TRUE(git_add_remote(repo.str(), "origin", "https://example.com/a.git").ok());
    ASSERT_TRUE(git_add_remote(repo.str(), "backup", "/srv/backup.git").ok());
    auto listed = git_list_remotes(repo.str());
    ASSERT_TRUE(listed.ok());
    ASSERT_EQ(listed->size(), 2u);
    // backup comes first although it was added second, so the list does not follow the order of
    // adding.
    EXPECT_EQ(listed.value()[0].name, "backup");
    EXPECT_EQ(listed.value()[0].url, "/srv/backup.git");
    EXPECT_EQ(listed.value()[1].name, "origin");
    EXPECT_EQ(repo.git({"config", "remote.origin.fetch"}), "+refs/heads/*:refs/remotes/origin/*\n");

    // The name alone makes this a duplicate; the url differs from the first one.
    auto dup = git_add_remote(repo.str(), "origin", "x");
    ASSERT_FALSE(dup.ok());
    EXPECT_EQ(dup.error().rfind("添加远程仓库失败: ", 0), 0u);
    EXPECT_NE(dup.error().find("; code=Exists (-4)"), std::string::npos) << dup.error();

    ASSERT_TRUE(git_remove_remote(repo.str(), "backup").ok());
    auto gone = git_remove_remote(repo.str(), "backup");
    ASSERT_FALSE(gone.ok());
    EXPECT_EQ(gone.error().rfind("删除远程仓库失败: ", 0), 0u);
    EXPECT_EQ(git_list_remotes(repo.str())->size(), 1u);
}

}  // namespace
}  // namespace vx::git
