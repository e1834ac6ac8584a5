/*
 * Checks git_push and git_pull by running them against bare repositories in temporary folders,
 * against remotes that cannot be reached, and with no git program on the PATH. Successful pushes
 * and pulls are confirmed by asking git about the repositories or reading the files; failures are
 * recognised by their error text. The last tests call run_process directly, for its handling of
 * output, input, exit code and environment.
 */
#include <cstdlib>

#include "fixture.h"
#include "git/process.h"

namespace vx::git {
namespace {

using namespace testing;

// A repository with one commit and a bare "origin" it can push to.
struct PublishedRepo : Repo {
    // Starts out empty: the constructor registers the remote but pushes nothing to it.
    TempDir remote;
    PublishedRepo() {
        // Qualified because a plain git would find the member function inherited from Repo, which
        // works on this repository and not on the remote.
        testing::git(remote.path(), {"init", "-q", "--bare"});
        commit({{"f", "1\n"}}, "one");
        git({"remote", "add", "origin", remote.str()});
    }
};

TEST(GitPush, SetsUpstreamOnlyWhenAsked) {
    PublishedRepo repo;
    auto pushed = git_push(repo.str(), std::nullopt, std::nullopt, std::nullopt);
    ASSERT_TRUE(pushed.ok()) << pushed.error();
    EXPECT_EQ(git(repo.remote.path(), {"rev-parse", "main"}), repo.head() + "\n");
    // git fails to resolve main@{upstream} when no upstream is configured, so a nonzero exit
    // proves the plain push left none behind.
    EXPECT_NE(git_rc(repo.dir(), {"rev-parse", "--abbrev-ref", "main@{upstream}"}), 0);

    repo.commit({{"f", "2\n"}}, "two");
    auto with_u = git_push(repo.str(), std::string("origin"), std::string("main"), true);
    ASSERT_TRUE(with_u.ok()) << with_u.error();
    EXPECT_EQ(repo.git({"rev-parse", "--abbrev-ref", "main@{upstream}"}), "origin/main\n");
    // git reports the update on its error stream; a success answers both streams.
    EXPECT_NE(with_u->find("main -> main"), std::string::npos) << with_u.value();
}

TEST(GitPush, WithoutCommitsPushesMain) {
    Repo repo;
    TempDir remote;
    git(remote.path(), {"init", "-q", "--bare"});
    repo.git({"remote", "add", "origin", remote.str()});
    // An unborn HEAD has no commit to push, yet main is still the name handed to git, as its
    // complaint about the refspec shows.
    auto r = git_push(repo.str(), std::nullopt, std::nullopt, std::nullopt);
    ASSERT_FALSE(r.ok());
    EXPECT_NE(r.error().find("src refspec main does not match any"), std::string::npos) << r.error();
}

TEST(GitPull, BringsInWhatASecondClonePushed) {
    PublishedRepo repo;
    // Sets origin/main as the upstream, since the pulls below never name a branch.
    repo.git({"push", "-q", "-u", "origin", "main"});
    TempDir other_parent;
    git(other_parent.path(), {"clone", "-q", repo.remote.str(), "other"});
    const fs::path other = other_parent.path() / "other";
    write_file(other / "g", "from the other clone\n");
    git(other, {"add", "g"});
    git(other, {"commit", "-q", "-m", "other"});
    git(other, {"push", "-q", "origin", "main"});

    // This repository has made no commit since the clone, so the pull can simply move main
    // forward.
    auto pulled = git_pull(repo.str(), std::nullopt);
    ASSERT_TRUE(pulled.ok()) << pulled.error();
    EXPECT_EQ(repo.read("g"), "from the other clone\n");
    EXPECT_NE(pulled->find("Fast-forward"), std::string::npos) << pulled.value();

    auto again = git_pull(repo.str(), std::string("origin"));
    ASSERT_TRUE(again.ok()) << again.error();
    EXPECT_EQ(again.value(), "Already up to date.\n");
}

TEST(GitPushPull, PreferredRemote) {
    struct Case {
        std::vector<std::string> remotes;
        std::string chosen;  // empty: no remote at all
    };
    // "gitee" wins over "origin", and "origin" over other names. With neither, "backup" is taken
    // although "mirror" was added first, so the order of adding does not decide.
    const Case cases[] = {
        {{"origin", "gitee"}, "gitee"},
        {{"backup", "origin"}, "origin"},
        {{"mirror", "backup"}, "backup"},
        {{}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chosen);
        Repo repo;
        repo.commit({{"f", "1\n"}}, "one");
        // Each remote points at a missing folder named after it, so git's complaint names the chosen one.
        for (const auto& r : c.remotes) repo.git({"remote", "add", r, "/nonexistent/" + r + ".git"});
        auto pull = git_pull(repo.str(), std::nullopt);
        auto push = git_push(repo.str(), std::nullopt, std::nullopt, std::nullopt);
        ASSERT_FALSE(pull.ok());
        ASSERT_FALSE(push.ok());
        if (c.chosen.empty()) {
            // With no remote there is nothing to hand to git, and the two calls answer with
            // different texts: the one for push also asks the user to add a remote first.
            EXPECT_EQ(pull.error(), "没有配置远程仓库");
            EXPECT_EQ(push.error(), "没有配置远程仓库，请先添加远程仓库");
        } else {
            const std::string url = "/nonexistent/" + c.chosen + ".git";
            EXPECT_NE(pull.error().find(url), std::string::npos) << pull.error();
            EXPECT_NE(push.error().find(url), std::string::npos) << push.error();
        }
    }
}

TEST(GitPushPull, FailureAnswersOnlyTheErrorStream) {
    PublishedRepo repo;
    // A given remote and branch are used as received; the repository is not consulted.
    auto r = git_push(repo.str(), std::string("nowhere"), std::string("main"), false);
    ASSERT_FALSE(r.ok());
    // rfind with position 0 tests for a prefix: the answer has to begin with git's own message,
    // with nothing put before it.
    EXPECT_EQ(r.error().rfind("fatal: 'nowhere' does not appear to be a git repository\n", 0), 0u) << r.error();

    TempDir outside;
    // With the remote given, the complaint about the folder comes from git itself. Without it, the
    // repository must be opened to choose a remote, so the error carries the prefix of that step
    // instead.
    auto no_repo = git_pull(outside.str(), std::string("origin"));
    ASSERT_FALSE(no_repo.ok());
    EXPECT_NE(no_repo.error().find("not a git repository"), std::string::npos) << no_repo.error();
    auto defaults = git_pull(outside.str(), std::nullopt);
    EXPECT_EQ(defaults.error().rfind("无法打开 Git 仓库: ", 0), 0u) << defaults.error();
}

TEST(GitPushPull, MissingProgramGivesThePrefixAndTheSystemText) {
    PublishedRepo repo;
    // Copied before the change, because setenv may invalidate the pointer from getenv.
    const std::string old_path = std::getenv("PATH") ? std::getenv("PATH") : "";
    TempDir empty;
    // An empty folder as the whole PATH means git cannot be found. The repository has to exist by
    // now, since building it runs git too.
    setenv("PATH", empty.str().c_str(), 1);
    auto pull = git_pull(repo.str(), std::string("origin"));
    auto push = git_push(repo.str(), std::string("origin"), std::string("main"), false);
    // Put back before the checks, as the PATH belongs to the whole process and later tests need
    // git.
    setenv("PATH", old_path.c_str(), 1);
    EXPECT_EQ(pull.error(), "执行 git pull 失败: No such file or directory (os error 2)");
    EXPECT_EQ(push.error(), "执行 git push 失败: No such file or directory (os error 2)");
}

TEST(GitPushPull, NamesNeverReachAShellOrReadAsOptions) {
    PublishedRepo repo;
    const fs::path marker = repo.dir() / "marker";
    // If a shell ever ran part of a name, this command would create the marker file, whose absence
    // is checked after each case.
    const std::string touch = "touch " + marker.string();
    struct Case {
        std::optional<std::string> remote, branch;
        std::string error_part;
    };
    // The first two names reach git as plain text and fail as unknown repositories. The next two
    // start with "-", which git would read as options, so they are refused with a message of their
    // own. The last shows the backquotes arriving unchanged in git's complaint.
    const std::vector<Case> cases = {
        {"origin; " + touch, std::string("main"), "does not appear to be a git repository"},
        {"$(" + touch + ")", std::string("main"), "does not appear to be a git repository"},
        {"--receive-pack=" + touch, std::string("main"), "远程仓库名称不能以 \"-\" 开头"},
        {std::string("origin"), "--exec=" + touch, "分支名称不能以 \"-\" 开头"},
        {std::string("origin"), "main`" + touch + "`", "main`"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.remote.value_or("") + " " + c.branch.value_or(""));
        auto r = git_push(repo.str(), c.remote, c.branch, false);
        ASSERT_FALSE(r.ok());
        EXPECT_NE(r.error().find(c.error_part), std::string::npos) << r.error();
        auto p = git_pull(repo.str(), c.remote);
        // The cases that pull from the real origin fail as well, because nothing was ever pushed
        // there.
        EXPECT_FALSE(p.ok());
        EXPECT_FALSE(fs::exists(marker));
    }
}

TEST(RunProcess, ReadsLargeOutputOnBothStreamsWithoutBlocking) {
    // Far more than a pipe holds on each stream, written alternately.
    auto r = run_process({{"sh", "-c",
                           "i=0; while [ $i -lt 20 ]; do head -c 65536 /dev/zero | tr '\\0' e >&2; "
                           "head -c 65536 /dev/zero | tr '\\0' o; i=$((i+1)); done; exit 3"},
                          "",
                          {}});
    ASSERT_TRUE(r.ok()) << r.error();
    // A nonzero exit code is still a successful run: the result is ok and carries the code.
    EXPECT_EQ(r->exit_code, 3);
    EXPECT_EQ(r->out.size(), 20u * 65536u);
    EXPECT_EQ(r->err.size(), 20u * 65536u);
}

TEST(RunProcess, ChildHasNoTerminalAndNoInput) {
    // cat returns at once only if input is already at its end; with an inherited terminal it would
    // wait for typing.
    auto r = run_process({{"sh", "-c", "cat; [ -t 0 ] && echo tty; echo done"}, "", {}});
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r->out, "done\n");
    // The last field adds variables to the child's environment. tty exits with an error when input
    // is no terminal, which prints "none".
    auto env = run_process({{"sh", "-c", "echo \"$A\"; tty >/dev/null || echo none"}, "", {{"A", "b"}}});
    EXPECT_EQ(env->out, "b\nnone\n");
}

}  // namespace
}  // namespace vx::git
