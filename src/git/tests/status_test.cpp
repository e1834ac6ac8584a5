#include <fcntl.h>
#include <git2/sys/diff.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <functional>

#include "fixture.h"
#include "git/index_refresh.h"
#include "git/repo.h"
#include "lib/json_writer.h"
#include "testing/child_process.h"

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
        // The git program counts a type change as the old file's lines removed and the link's text added.
        {"file replaced by a link",
         [](Repo& r) {
             fs::remove(r.dir() / "b.txt");
             fs::create_symlink("a.txt", r.dir() / "b.txt");
         },
         {"b.txt modified unstaged +1 -2"}},
        {"link staged in place of a file",
         [](Repo& r) {
             fs::remove(r.dir() / "b.txt");
             fs::create_symlink("a.txt", r.dir() / "b.txt");
             r.git({"add", "b.txt"});
         },
         {"b.txt modified staged +1 -2"}},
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

// A checkout or a build sets new timestamps on files whose contents stay the same.
void touch_every_file(const Repo& repo, int files) {
    const timespec past[2] = {{1600000000, 0}, {1600000000, 0}};
    for (int i = 0; i < files; ++i) {
        const fs::path file = repo.dir() / ("f" + std::to_string(i));
        ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), past, 0), 0) << file;
    }
}

// How many files a status would read right now, as the library counts them.
std::size_t files_a_status_reads(const Repo& repo) {
    auto opened = discover_and_open(repo.str());
    EXPECT_TRUE(opened.ok());
    StatusListPtr list;
    EXPECT_EQ(git_status_list_new(out(list), opened->get(), nullptr), 0);
    git_diff_perfdata perf = GIT_DIFF_PERFDATA_INIT;
    EXPECT_EQ(git_status_list_get_perfdata(&perf, list.get()), 0);
    return perf.oid_calculations;
}

std::vector<std::pair<std::string, std::string>> numbered_files(int n) {
    std::vector<std::pair<std::string, std::string>> files;
    for (int i = 0; i < n; ++i) files.push_back({"f" + std::to_string(i), "line " + std::to_string(i) + "\n"});
    return files;
}

TEST(GitStatus, RefreshedTimestampsAreWrittenBackSoTheNextStatusReadsNoFile) {
    Repo repo;
    repo.commit(numbered_files(40), "base");
    repo.write("f1", "LINE 1\n");  // same size: only its contents tell
    repo.write("f2", "staged\n");
    repo.git({"add", "f2"});
    const std::string staged_before = repo.git({"diff", "--cached", "--name-only"});
    touch_every_file(repo, 40);
    ASSERT_EQ(files_a_status_reads(repo), 40u);

    auto first = git_status(repo.str());
    ASSERT_TRUE(first.ok()) << first.error();
    EXPECT_EQ(describe(first.value()),
              (std::vector<std::string>{"f1 modified unstaged +1 -1", "f2 modified staged +1 -1"}));
    // Only the changed file is left to read; the staged change is still staged.
    EXPECT_EQ(files_a_status_reads(repo), 1u);
    EXPECT_EQ(repo.git({"diff", "--cached", "--name-only"}), staged_before);
    EXPECT_EQ(describe(git_status(repo.str()).value()), describe(first.value()));
    for (const auto& entry : fs::directory_iterator(repo.dir() / ".git"))
        EXPECT_EQ(entry.path().filename().string().find("index.vx-"), std::string::npos) << entry.path();
}

// Files dated in the future stay racy whatever the index's date, so every status compares them by content;
// a change among them still shows, and the index written back is never dated ahead.
TEST(GitStatus, FilesDatedInTheFutureAreComparedByContentEachTime) {
    Repo repo;
    repo.commit(numbered_files(20), "base");
    const std::time_t ahead = std::time(nullptr) + 86400;
    const timespec future[2] = {{ahead, 0}, {ahead, 0}};
    const auto date_ahead = [&](int i) {
        const fs::path file = repo.dir() / ("f" + std::to_string(i));
        ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), future, 0), 0) << file;
    };
    for (int i = 0; i < 20; ++i) date_ahead(i);
    repo.git({"update-index", "-q", "--refresh"});  // the index records the dates ahead
    repo.write("f3", "LINE 3\n");                   // the same size and, below, the same date: only its bytes tell
    date_ahead(3);
    for (int call = 0; call < 3; ++call) {
        SCOPED_TRACE(call);
        auto status = git_status(repo.str());
        ASSERT_TRUE(status.ok()) << status.error();
        EXPECT_EQ(describe(status.value()), (std::vector<std::string>{"f3 modified unstaged +1 -1"}));
        struct stat index {};
        ASSERT_EQ(::stat((repo.dir() / ".git" / "index").c_str(), &index), 0);
        EXPECT_LE(index.st_mtim.tv_sec, std::time(nullptr) + 1);
    }
    EXPECT_EQ(repo.git({"diff", "--name-only"}), "f3\n");
    EXPECT_EQ(repo.git({"status", "--porcelain"}), " M f3\n");
}

// Plain files are counted from their bytes; wherever an attribute or a setting can change how the library
// reads a file, its own diff still counts it.
TEST(GitStatus, AttributesAndLineEndSettingsStillDecideTheCounts) {
    struct Case {
        std::string name;
        std::function<void(Repo&)> change;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"a file marked as not diffable counts no lines",
         [](Repo& r) {
             r.commit({{".gitattributes", "a.txt -diff\n"}}, "attributes");
             r.write("a.txt", "one\n2\nthree\nfour\n");
             r.write("b.txt", "b1\nb2\nb3\n");
             r.git({"add", "b.txt"});
         },
         {"a.txt modified unstaged +0 -0", "b.txt modified staged +1 -0"}},
        {"line ends converted on reading count as the git program counts them",
         [](Repo& r) {
             r.git({"config", "core.autocrlf", "true"});
             r.write("a.txt", "one\r\ntwo\r\nthree\r\nfour\r\n");
         },
         {"a.txt modified unstaged +1 -0"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Repo repo;
        repo.commit(kBase, "base");
        c.change(repo);
        auto status = git_status(repo.str());
        ASSERT_TRUE(status.ok()) << status.error();
        EXPECT_EQ(describe(status.value()), c.expected);
    }
}

TEST(GitStatus, AFileThatOnlyAttributesChangeStaysModifiedAfterATouch) {
    // Committed with Windows line ends, then marked as text: the git program sees the file as changed
    // although its bytes are the blob's, so no refresh may call it clean.
    Repo repo;
    repo.commit({{"f.txt", "a\r\nb\r\n"}}, "base");
    const fs::path file = repo.dir() / "f.txt";
    const timespec before[2] = {{1500000000, 0}, {1500000000, 0}}, after[2] = {{1600000000, 0}, {1600000000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), before, 0), 0);
    repo.git({"update-index", "-q", "--refresh"});  // the index now holds the file's size and times
    repo.write(".gitattributes", "*.txt text\n");
    ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), after, 0), 0);
    for (int call = 0; call < 2; ++call) {
        auto status = git_status(repo.str());
        ASSERT_TRUE(status.ok()) << status.error();
        EXPECT_EQ(describe(status.value()), (std::vector<std::string>{".gitattributes untracked unstaged +0 -0",
                                                                      "f.txt modified unstaged +2 -2"}));
    }
}

TEST(GitStatus, AnIndexLockedByAnotherProgramIsLeftAlone) {
    Repo repo;
    repo.commit(numbered_files(5), "base");
    touch_every_file(repo, 5);
    const std::string index_before = repo.read(".git/index");
    repo.write(".git/index.lock", "another program's new index");

    auto status = git_status(repo.str());
    ASSERT_TRUE(status.ok()) << status.error();
    EXPECT_TRUE(status->empty());
    EXPECT_EQ(repo.read(".git/index"), index_before);
    EXPECT_EQ(repo.read(".git/index.lock"), "another program's new index");
}

TEST(GitStatus, CopiesOfTheIndexThatKilledStatusesLeftAreRemoved) {
    Repo repo;
    repo.commit(numbered_files(5), "base");
    touch_every_file(repo, 5);  // so that the status writes its copy back
    const std::string ended = std::to_string(vx::test::ended_process_id());
    const std::string running = std::to_string(::getppid());
    const struct {
        std::string name;
        int age;  // seconds; negative: written after this process started
        bool removed;
    } cases[] = {
        {"index.vx-refresh-" + ended + "-a1B2c3", 3600, true},
        {"index.vx-refresh-" + ended + "-a1B2c3.lock", 3600, true},  // the library was rewriting it
        {"index.vx-refresh-Zz09aQ", 3600, true},                     // the name earlier versions gave
        // Its writer may still be at work.
        {"index.vx-refresh-" + running + "-a1B2c3", 3600, false},
        {"index.vx-refresh-" + ended + "-d4E5f6", -5, false},
        {"index.vx-refresh-" + ended + "-toolong", 3600, false},
        {"index.keep", 3600, false},
    };
    for (const auto& c : cases) {
        repo.write(".git/" + c.name, "a copy of the index");
        const timespec when[2] = {{::time(nullptr) - c.age, 0}, {::time(nullptr) - c.age, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, (repo.dir() / ".git" / c.name).c_str(), when, 0), 0);
    }

    auto status = git_status(repo.str());
    ASSERT_TRUE(status.ok()) << status.error();
    for (const auto& c : cases) EXPECT_EQ(repo.exists(".git/" + c.name), !c.removed) << c.name;
    // Nothing of this status's own is left either.
    std::size_t copies = 0;
    for (const auto& e : fs::directory_iterator(repo.dir() / ".git"))
        copies += e.path().filename().string().starts_with("index.vx-refresh-");
    EXPECT_EQ(copies, 3u);
}

TEST(GitStatus, AnIndexChangedDuringTheStatusIsNotOverwritten) {
    Repo repo;
    repo.commit(numbered_files(5), "base");
    touch_every_file(repo, 5);
    auto opened = discover_and_open(repo.str());
    ASSERT_TRUE(opened.ok());
    IndexRefresh refresh(opened->get());
    ASSERT_TRUE(refresh.active());
    git_status_options options = GIT_STATUS_OPTIONS_INIT;
    options.flags = GIT_STATUS_OPT_UPDATE_INDEX;
    StatusListPtr list;
    ASSERT_EQ(git_status_list_new(out(list), opened->get(), &options), 0);

    // A `git add` in a terminal lands while the status runs.
    repo.write("new.txt", "n\n");
    repo.git({"add", "new.txt"});
    EXPECT_FALSE(refresh.publish());
    EXPECT_NE(repo.git({"ls-files"}).find("new.txt"), std::string::npos);
    EXPECT_FALSE(repo.exists(".git/index.lock"));
}

TEST(GitStatus, ReplyIsCompactJsonInFieldOrder) {
    FileStatus s{"中/a\"b.txt", "modified", false, std::nullopt, 1, 2};
    EXPECT_EQ(
        write_json_compact(std::vector<FileStatus>{s}),
        R"([{"path":"中/a\"b.txt","status":"modified","staged":false,"old_path":null,"additions":1,"deletions":2}])");
    EXPECT_EQ(write_json_compact(RepoInfo{}), R"({"is_repo":false,"branch":null,"ahead":0,"behind":0,"root":null})");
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

// Git's paths are relative to the root, so the page finds a change's file only through it: the root is the
// project folder or a parent of it, spelled as the project path was given, also through a link.
TEST(GitRepoInfo, RootIsTheWorkingFolderAsTheProjectPathSpellsIt) {
    Repo repo;
    repo.commit({{"app/src/a.vx", "x\n"}}, "base");
    const std::string top = repo.dir().string();
    TempDir links;
    fs::create_directory_symlink(repo.dir(), links.path() / "via");
    const std::string via = (links.path() / "via").string();
    struct Case {
        std::string project;
        std::string root;
    };
    for (const Case& c : std::vector<Case>{
             {top, top},
             {top + "/", top},
             {top + "/app", top},
             {top + "/app/src/", top},
             {via + "/app", via},
             // Steps that a lexical cut would misread leave the library's own spelling.
             {via + "/app/../app", top},
         }) {
        SCOPED_TRACE(c.project);
        EXPECT_EQ(git_repo_info(c.project).root, c.root);
    }
    TempDir outside;
    EXPECT_FALSE(git_repo_info(outside.str()).root);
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
