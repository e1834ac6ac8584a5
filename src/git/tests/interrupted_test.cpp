// What a process killed in the middle of a Git command leaves behind, and the next command's clearing up: a revert
// ended at each of its steps, lock files of our own and of others, and names that are not UTF-8.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <thread>

#include <nlohmann/json.hpp>

#include "fixture.h"
#include "git/recovery.h"
#include "lib/json_writer.h"
#include "platform/files.h"
#include "platform/processes.h"
#include "platform/text.h"
#include "testing/child_process.h"

namespace vx::git {
namespace {

using namespace testing;

// A repository with a configured identity and three commits touching a.txt and b.txt; c.txt and d.txt are the
// user's to edit.
struct History : Repo {
    std::string first, second, third;
    History() {
        git({"config", "user.name", "Reverter"});
        git({"config", "user.email", "reverter@example.com"});
        first = commit({{"a.txt", "a1\n"}, {"b.txt", "b1\n"}, {"c.txt", "c1\n"}, {"d.txt", "d1\n"}}, "first");
        second = commit({{"a.txt", "a2\n"}, {"e.txt", "new in second\n"}}, "second");
        third = commit({{"b.txt", "b3\n"}}, "third");
    }
    std::string stash_list() const { return git({"stash", "list", "--format=%s"}); }
    fs::path git_dir() const { return dir() / ".git"; }
};

void age(const fs::path& file, int seconds) {
    const auto when = fs::last_write_time(file) - std::chrono::seconds(seconds);
    fs::last_write_time(file, when);
}

std::string g_end_at;

// Ends the process at the step named in g_end_at, as a kill would: nothing is cleaned up.
void end_at_step(std::string_view step) {
    if (step == g_end_at) ::_exit(9);
}

// Runs the revert in a child that is ended at `step`.
void revert_killed_at(const History& repo, const std::string& step) {
    vx::test::in_child([] {},
                       [&] {
                           g_end_at = step;
                           set_revert_step_hook(&end_at_step);
                           (void)git_revert_commit(repo.str(), repo.second);
                           return std::string("finished");
                       });
}

// The user's work before a revert: an edit, a staged edit edited again, an untracked file.
void edit_as_the_user(const History& repo) {
    repo.write("c.txt", "local edit\n");
    repo.write("d.txt", "staged edit\n");
    repo.git({"add", "d.txt"});
    repo.write("d.txt", "staged, then edited again\n");
    repo.write("untracked.txt", "stays\n");
}

// What is left in the git folder that no process should leave for long: locks, temporary files, records, marks.
std::vector<std::string> leftovers(const fs::path& git_dir) {
    std::vector<std::string> found;
    for (auto it = fs::recursive_directory_iterator(git_dir); it != fs::recursive_directory_iterator(); ++it) {
        const std::string name = it->path().filename().string();
        if (it->is_directory() && name == "objects") {
            it.disable_recursion_pending();
            continue;
        }
        if (name.ends_with(".lock") || is_write_temp(name) || name.starts_with("vexorin-"))
            found.push_back(fs::relative(it->path(), git_dir).string());
    }
    return found;
}

// A stale lock as a killed writer leaves it: taken and never renamed into place.
void leave_lock(const History& repo, const std::string& rel) { write_file(repo.git_dir() / rel, "taken\n"); }

// The revert's stash, as the record of a killed revert names it.
std::string recorded_stash(const History& repo) {
    return nlohmann::json::parse(read_file(repo.git_dir() / "vexorin-revert.json"))["stash"].get<std::string>();
}

// Points refs/stash at `id` (none: no refs/stash) without touching the stash list, as a kill between the library's
// two writes leaves it.
void set_stash_ref_only(const History& repo, const std::string& id) {
    const fs::path ref = repo.git_dir() / "refs/stash";
    if (id.empty()) fs::remove(ref);
    else write_file(ref, id + "\n");
}

// A revert killed at each of its steps, and at points inside the library's own steps (a state made from the step
// before: files of a checkout half written, a list written before its reference), with the user's work and with or
// without a stash of the user's own. The next Git command puts the work back on the tree, leaves the user's stash as
// it was, and either finishes the revert or takes it back, leaving nothing behind.
TEST(InterruptedRevert, TheNextCommandFinishesOrTakesBackARevertKilledAtAnyPoint) {
    struct Case {
        const char* name;
        const char* step;  // where the process ends
        bool committed;    // the revert's commit was made before the kill
        bool user_stash;   // the user has a stash of their own
        std::function<void(const History&, const std::string& user_stash)> then;  // what the kill left besides
    };
    const auto nothing = [](const History&, const std::string&) {};
    const Case cases[] = {
        {"before the stash", "recorded", false, true, nothing},
        {"the record's first write cut short", "recorded", false, false,
         [](const History& r, const std::string&) {
             fs::remove(r.git_dir() / "vexorin-revert.json");
             const fs::path temp = r.git_dir() / (".vexorin-revert.json.vexorin-tmp-" +
                                                  std::to_string(vx::test::ended_process_id()) + "-0123456789ab");
             write_file(temp, "{\"wri");
             age(temp, 3600);  // written before this process began, as by a process before it
         }},
        {"stash saved, not yet named by the record", "stash saved", false, true, nothing},
        {"the stash's reset of the files halfway", "stash saved", false, true,
         [](const History& r, const std::string&) {
             r.write("c.txt", "local edit\n");  // not reached yet
             r.write("d.txt", "");              // being written
             leave_lock(r, "index.lock");
         }},
        {"the stash listed, refs/stash not yet moved", "stash saved", false, true,
         [](const History& r, const std::string& mine) {
             edit_as_the_user(r);  // the files were not reset yet
             set_stash_ref_only(r, mine);
             leave_lock(r, "refs/stash.lock");
         }},
        {"the first stash listed, refs/stash not yet written", "stash saved", false, false,
         [](const History& r, const std::string&) {
             edit_as_the_user(r);
             set_stash_ref_only(r, "");
             leave_lock(r, "refs/stash.lock");
         }},
        {"stashed", "stashed", false, true, nothing},
        {"reverted", "reverted", false, false, nothing},
        {"the revert's files halfway", "reverted", false, true,
         [](const History& r, const std::string&) {
             r.write("a.txt", "");                 // being written
             r.write("e.txt", "new in second\n");  // not removed yet
             leave_lock(r, "index.lock");
         }},
        {"committed", "committed", true, true, nothing},
        {"the pop halfway", "committed", true, true,
         [](const History& r, const std::string&) {
             r.write("c.txt", "local edit\n");  // written
             r.write("d.txt", "staged, t");     // being written
             leave_lock(r, "index.lock");
         }},
        {"the stash applied, not dropped", "stash applied", true, true, nothing},
        {"the drop's list written, refs/stash not yet moved", "popped", true, true,
         [](const History& r, const std::string&) {
             set_stash_ref_only(r, recorded_stash(r));
             leave_lock(r, "refs/stash.lock");
         }},
        {"the drop's emptied list written, refs/stash not yet removed", "popped", true, false,
         [](const History& r, const std::string&) {
             write_file(r.git_dir() / "logs/refs/stash", "");
             set_stash_ref_only(r, recorded_stash(r));
             leave_lock(r, "refs/stash.lock");
         }},
        {"popped, the record not yet cleared", "popped", true, true, nothing},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        History repo;
        std::string mine;
        if (c.user_stash) {
            repo.write("d.txt", "mine\n");
            repo.git({"stash", "push", "-q", "-m", "mine"});
            mine = repo.git({"rev-parse", "refs/stash"}).substr(0, 40);
        }
        edit_as_the_user(repo);
        revert_killed_at(repo, c.step);
        c.then(repo, mine);

        // Any Git command of the repository clears up first.
        auto status = git_status(repo.str());
        ASSERT_TRUE(status.ok()) << status.error();

        EXPECT_EQ(repo.read("c.txt"), "local edit\n");
        EXPECT_EQ(repo.read("d.txt"), "staged, then edited again\n");
        EXPECT_EQ(repo.read("untracked.txt"), "stays\n");
        if (c.user_stash) {
            EXPECT_EQ(repo.stash_list(), "On main: mine\n");
            EXPECT_EQ(repo.git({"rev-parse", "refs/stash"}), mine + "\n");
        } else {
            EXPECT_EQ(repo.stash_list(), "");
            EXPECT_NE(git_rc(repo.dir(), {"rev-parse", "-q", "--verify", "refs/stash"}), 0);
        }
        EXPECT_FALSE(fs::exists(repo.git_dir() / "REVERT_HEAD"));
        EXPECT_EQ(leftovers(repo.git_dir()), std::vector<std::string>{});
        EXPECT_EQ(repo.git({"fsck", "--no-progress", "--no-dangling"}), "");
        const std::string porcelain = repo.git({"status", "--porcelain"});
        EXPECT_NE(porcelain.find(" M c.txt"), std::string::npos) << porcelain;
        EXPECT_EQ(porcelain.find("a.txt"), std::string::npos) << porcelain;
        EXPECT_EQ(porcelain.find("e.txt"), std::string::npos) << porcelain;
        if (c.committed) {
            // As the revert's own last step does it: the work comes back onto the new commit, unstaged.
            EXPECT_EQ(repo.git({"log", "-1", "--format=%s"}), "Revert \"second\"\n");
            EXPECT_EQ(repo.git({"rev-parse", "HEAD^"}), repo.third + "\n");
            EXPECT_EQ(repo.read("a.txt"), "a1\n");
            EXPECT_FALSE(repo.exists("e.txt"));
        } else {
            // Taken back: the branch, the files and what was staged are as they were.
            EXPECT_EQ(repo.head(), repo.third);
            EXPECT_EQ(repo.read("a.txt"), "a2\n");
            EXPECT_EQ(repo.read("e.txt"), "new in second\n");
            EXPECT_EQ(repo.git({"show", ":d.txt"}), "staged edit\n");
            EXPECT_NE(porcelain.find("MM d.txt"), std::string::npos) << porcelain;
        }
    }
}

TEST(InterruptedRevert, FilesEditedAfterTheKillAreLeftAsTheyAre) {
    History repo;
    repo.write("c.txt", "local edit\n");
    revert_killed_at(repo, "reverted");
    ASSERT_EQ(repo.read("a.txt"), "a1\n");  // what the revert wrote
    repo.write("a.txt", "edited after the kill\n");
    ASSERT_TRUE(git_status(repo.str()).ok());
    EXPECT_EQ(repo.read("a.txt"), "edited after the kill\n");
    EXPECT_EQ(repo.read("c.txt"), "local edit\n");
    EXPECT_EQ(repo.read("e.txt"), "new in second\n");  // the revert's removal of e.txt is taken back
    EXPECT_EQ(repo.stash_list(), "");
}

TEST(InterruptedRevert, OnlyARevertWhoseWriterHasEndedIsClearedUp) {
    const auto parent = running_process(::getppid());
    ASSERT_TRUE(parent);
    struct Case {
        const char* name;
        ProcessId writer;
        bool cleared;
    };
    const Case cases[] = {
        {"a running process (another window at work)", *parent, false},
        {"its id taken by another process since", ProcessId{parent->pid, parent->start + 1}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        History repo;
        repo.write("c.txt", "local edit\n");
        revert_killed_at(repo, "stashed");
        const fs::path record = repo.git_dir() / "vexorin-revert.json";
        auto journal = nlohmann::json::parse(read_file(record));
        journal["writer"] = process_text(c.writer);
        write_file(record, journal.dump());
        ASSERT_TRUE(git_status(repo.str()).ok());
        EXPECT_EQ(repo.read("c.txt"), c.cleared ? "local edit\n" : "c1\n");
        EXPECT_EQ(fs::exists(record), !c.cleared);
    }
}

TEST(InterruptedRevert, TheRecoveryWaitsWhileALockItTakesIsHeld) {
    History repo;
    edit_as_the_user(repo);
    revert_killed_at(repo, "stashed");
    // The index lock of a program at work: held open, so it is not cleared as a killed writer's.
    write_file(repo.git_dir() / "index.lock", "taken\n");
    const int held = ::open((repo.git_dir() / "index.lock").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_TRUE(git_status(repo.str()).ok());
    EXPECT_TRUE(fs::exists(repo.git_dir() / "vexorin-revert.json"));
    EXPECT_EQ(repo.stash_list(), "On main: auto-stash before revert\n");
    // Once the program is done with it, the next command clears up.
    ::close(held);
    fs::remove(repo.git_dir() / "index.lock");
    ASSERT_TRUE(git_status(repo.str()).ok());
    EXPECT_EQ(repo.read("c.txt"), "local edit\n");
    EXPECT_EQ(repo.git({"show", ":d.txt"}), "staged edit\n");
    EXPECT_EQ(repo.stash_list(), "");
    EXPECT_EQ(leftovers(repo.git_dir()), std::vector<std::string>{});
}

// A mark of an IDE process that has ended, written now.
void mark_of_ended_process(const fs::path& git_dir) {
    const pid_t gone = vx::test::ended_process_id();
    write_file(git_dir / ("vexorin-git-" + std::to_string(gone)), std::to_string(gone) + " 12345\n");
}

TEST(StaleLocks, OnlyALockOfOursWhoseWriterIsGoneIsCleared) {
    struct Case {
        const char* name;
        std::function<void(const History&, std::vector<int>&)> arrange;
        bool cleared;
    };
    const Case cases[] = {
        {"left by a killed process of ours",
         [](const History& r, auto&) {
             write_file(r.git_dir() / "refs/heads/main.lock", "0000\n");  // a reference's lock goes the same way
             mark_of_ended_process(r.git_dir());
         },
         true},
        {"no mark: another program's", [](const History&, auto&) {}, false},
        {"the mark's process still runs",
         [](const History& r, auto&) {
             const auto parent = running_process(::getppid());
             ASSERT_TRUE(parent);
             write_file(r.git_dir() / ("vexorin-git-" + std::to_string(parent->pid)), process_text(*parent) + "\n");
         },
         false},
        {"written before the mark",
         [](const History& r, auto&) {
             mark_of_ended_process(r.git_dir());
             age(r.git_dir() / "index.lock", 60);
         },
         false},
        {"held open by a running process",
         [](const History& r, std::vector<int>& fds) {
             mark_of_ended_process(r.git_dir());
             fds.push_back(::open((r.git_dir() / "index.lock").c_str(), O_RDONLY | O_CLOEXEC));
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        History repo;
        repo.write("c.txt", "edit\n");
        write_file(repo.git_dir() / "index.lock", "half an index");
        std::vector<int> fds;
        c.arrange(repo, fds);
        const Status staged = git_stage(repo.str(), "c.txt");
        EXPECT_EQ(staged.ok(), c.cleared) << (staged.ok() ? "" : staged.error());
        EXPECT_EQ(fs::exists(repo.git_dir() / "index.lock"), !c.cleared);
        if (c.cleared) EXPECT_FALSE(fs::exists(repo.git_dir() / "refs/heads/main.lock"));
        for (int fd : fds) ::close(fd);
    }
}

TEST(StaleLocks, ALockWhileAGitProgramWorksInTheRepositoryIsLeftAlone) {
    History repo;
    repo.write("c.txt", "edit\n");
    // A git program at work in the repository (a commit's hooks run while its lock may be taken and closed): here a
    // program named git that waits in the working folder.
    TempDir bin;
    fs::copy_file("/bin/sleep", bin.path() / "git");
    const pid_t git_program = ::fork();
    if (git_program == 0) {
        if (::chdir(repo.str().c_str()) != 0) ::_exit(126);
        ::execl((bin.path() / "git").c_str(), "git", "30", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    for (int i = 0; i < 1000; ++i) {
        std::error_code ec;
        if (fs::read_symlink("/proc/" + std::to_string(git_program) + "/exe", ec).filename() == "git") break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    write_file(repo.git_dir() / "index.lock", "taken");
    mark_of_ended_process(repo.git_dir());
    EXPECT_TRUE(git_status(repo.str()).ok());
    EXPECT_TRUE(fs::exists(repo.git_dir() / "index.lock"));
    ::kill(git_program, SIGKILL);
    ::waitpid(git_program, nullptr, 0);
    // Once it has gone, the lock is ours to clear.
    EXPECT_TRUE(git_stage(repo.str(), "c.txt").ok());
    EXPECT_FALSE(fs::exists(repo.git_dir() / "index.lock"));
}

TEST(GitMarks, EachCommandMarksTheRepositoryWhileItRunsOnly) {
    History repo;
    auto marks = [&] {
        int n = 0;
        for (const auto& e : fs::directory_iterator(repo.git_dir()))
            n += e.path().filename().string().starts_with("vexorin-git-");
        return n;
    };
    ASSERT_TRUE(git_status(repo.str()).ok());
    EXPECT_EQ(marks(), 0);
    // A mark whose writer has gone is taken away once nothing of its is left.
    mark_of_ended_process(repo.git_dir());
    ASSERT_TRUE(git_status(repo.str()).ok());
    EXPECT_EQ(marks(), 0);
}

TEST(NamesNotUtf8, EveryRecordIsUtf8AndAnInexactNameIsMarked) {
    History repo;
    const std::string raw = "bad\xff\xfename.txt";
    repo.write(raw, "x\n");               // untracked
    repo.write("staged\xc3.txt", "y\n");  // staged new
    repo.git({"add", "staged\xc3.txt"});
    repo.write("c.txt", "edited\n");  // an ordinary modification beside them
    auto status = git_status(repo.str());
    ASSERT_TRUE(status.ok()) << status.error();
    const std::string json = write_json_compact(status.value());
    EXPECT_TRUE(is_valid_utf8(json));
    const auto records = nlohmann::json::parse(json);
    std::map<std::string, nlohmann::json> by_path;
    for (const auto& r : records) by_path[r["path"].get<std::string>()] = r;
    ASSERT_EQ(by_path.size(), 3u) << json;
    EXPECT_EQ(by_path.at("bad\xEF\xBF\xBD\xEF\xBF\xBDname.txt").value("inexact_path", false), true);
    EXPECT_EQ(by_path.at("staged\xEF\xBF\xBD.txt").value("inexact_path", false), true);
    EXPECT_FALSE(by_path.at("c.txt").contains("inexact_path"));
}

}  // namespace
}  // namespace vx::git

namespace vx::git {
namespace {

using namespace testing;

TEST(InterruptedCheckout, TheNextCommandFinishesACheckoutOrAHardResetKilledHalfway) {
    struct Case {
        const char* name;
        std::function<void(const Repo&)> run;
    };
    const Case cases[] = {
        {"checkout", [](const Repo& r) { (void)git_checkout_branch(r.str(), "other"); }},
        {"hard reset",
         [](const Repo& r) {
             (void)git_reset_to_commit(r.str(), r.git({"rev-parse", "other"}).substr(0, 40), "hard");
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Repo repo;
        std::vector<std::pair<std::string, std::string>> first, second;
        for (int i = 0; i < 40; ++i)
            first.push_back({"f" + std::to_string(i) + ".txt", "main " + std::to_string(i) + "\n"});
        repo.commit(first, "main");
        repo.git({"branch", "other"});
        repo.git({"checkout", "-q", "other"});
        for (int i = 0; i < 40; ++i)
            second.push_back({"f" + std::to_string(i) + ".txt", "other " + std::to_string(i) + " longer\n"});
        second.push_back({"only-other.txt", "new\n"});
        repo.commit(second, "other");
        repo.git({"checkout", "-q", "main"});
        vx::test::in_child([] {},
                           [&] {
                               g_end_at = "checking out";
                               set_revert_step_hook(&end_at_step);
                               c.run(repo);
                               return std::string("finished");
                           });
        ASSERT_TRUE(fs::exists(repo.dir() / ".git" / "vexorin-worktree.json"));
        // What the library leaves of the file it was writing in place: its beginning, or nothing.
        int cut = 0;
        for (int i = 0; i < 40 && cut < 2; ++i) {
            const std::string name = "f" + std::to_string(i) + ".txt";
            if (repo.read(name) == "main " + std::to_string(i) + "\n") {
                repo.write(name, cut == 0 ? "" : "oth");
                ++cut;
            }
        }
        ASSERT_EQ(cut, 2) << "the kill came after every file was written";

        ASSERT_TRUE(git_status(repo.str()).ok());
        for (int i = 0; i < 40; ++i)
            EXPECT_EQ(repo.read("f" + std::to_string(i) + ".txt"), "other " + std::to_string(i) + " longer\n") << i;
        EXPECT_EQ(repo.read("only-other.txt"), "new\n");
        EXPECT_EQ(repo.git({"status", "--porcelain"}), "");
        EXPECT_EQ(repo.git({"rev-parse", "HEAD"}), repo.git({"rev-parse", "other"}));
        if (std::string_view(c.name) == "checkout") EXPECT_EQ(repo.git({"branch", "--show-current"}), "other\n");
        EXPECT_FALSE(fs::exists(repo.dir() / ".git" / "vexorin-worktree.json"));
    }
}

}  // namespace
}  // namespace vx::git
