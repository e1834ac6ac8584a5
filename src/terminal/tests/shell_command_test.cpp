// The assistant's command line: real commands through /bin/sh in a temp project folder.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "lib/command.h"
#include "lib/task_executor.h"
#include "terminal/shell_command.h"
#include "testing/command_doubles.h"
#include "testing/temp_dir.h"

namespace {

using namespace std::chrono_literals;
namespace term = vx::terminal;
namespace fs = std::filesystem;

// A file that cannot be opened reads as an empty string, not as a failure; alive() and pid_in()
// both depend on that.
std::string read_file(const std::string& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Alive: the process exists and is no zombie (a reaper that has not come round yet does not count).
bool alive(pid_t pid) {
    const std::string stat = read_file("/proc/" + std::to_string(pid) + "/stat");
    // The second field is the program's name in parentheses, which may itself hold spaces or ')'.
    // Searching from the end finds the real closing one; the state letter follows after one space,
    // as in "42 (sh) S".
    const auto paren = stat.rfind(')');
    // A process that is gone has no stat file, so the text is empty, no ')' is found and the
    // answer is false.
    if (paren == std::string::npos || paren + 2 >= stat.size()) return false;
    const char state = stat[paren + 2];
    return state != 'Z' && state != 'X';
}

// Polls `done` every 5 ms until it holds or `limit` has passed. For effects that come from other
// threads or processes with no future to wait on.
template <class P>
bool eventually(P done, std::chrono::milliseconds limit = 10s) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        // One last look after the deadline, so a condition that came true during the final sleep
        // still counts.
        if (std::chrono::steady_clock::now() > deadline) return done();
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

// The pid a command wrote into `path`, once it is there.
pid_t pid_in(const std::string& path) {
    pid_t pid = 0;
    eventually([&] {
        const std::string text = read_file(path);
        // The shell creates the file before echo writes into it, so it can be seen empty. The
        // closing newline shows that the number is complete.
        if (text.empty() || text.back() != '\n') return false;
        pid = static_cast<pid_t>(std::stol(text));
        return true;
    });
    return pid;
}

// Gives each test its own registry and two temp folders. start() leaves a command running so that
// a test can act on it meanwhile; run() waits for the reply.
class ShellCommands : public ::testing::Test {
protected:
    // user_shell() looks at SHELL before the passwd entry, so setting it keeps the tests
    // independent of the login shell of whoever runs them.
    void SetUp() override {
        ::setenv("SHELL", "/bin/sh", 1);
        fs::create_directories(project / "sub");
    }

    // Starts the command; the future holds its reply.
    std::future<vx::Result<std::string>> start(const std::string& command, const std::string& cwd,
                                               std::optional<std::string> run_id = std::nullopt,
                                               term::ShellRunLimits limits = {}) {
        // std::function needs a copyable callable and a promise can only be moved, so the callback
        // shares it. The shared pointer also keeps it alive after start() has returned. A second
        // call of the callback would make set_value throw.
        auto promise = std::make_shared<std::promise<vx::Result<std::string>>>();
        auto future = promise->get_future();
        term::run_shell_command(
            state, command, cwd, project.path(), run_id,
            [promise](vx::Result<std::string> r) { promise->set_value(std::move(r)); }, limits);
        return future;
    }
    vx::Result<std::string> run(const std::string& command, const std::string& cwd, term::ShellRunLimits limits = {}) {
        auto future = start(command, cwd, std::nullopt, limits);
        // 30 s is less than the default time limit of 120 s, so a command that hangs fails the
        // test here and is not mistaken for one that ended.
        if (future.wait_for(30s) != std::future_status::ready) {
            ADD_FAILURE() << "no reply for " << command;
            return vx::error("no reply");
        }
        return future.get();
    }
    std::size_t running() {
        // Runs leave the list on other threads, so even reading its size needs the lock.
        std::lock_guard lock(state->runs_mutex);
        return state->shell_runs.size();
    }

    vx::test::TempDir project;
    vx::test::TempDir elsewhere;
    std::shared_ptr<vx::TerminalManager> state = vx::new_terminal_manager();
};

TEST_F(ShellCommands, RunsInTheFolderWithBothStreamsInOrderNoInputAndTheExitStatusLast) {
    const auto r =
        run("echo out; echo err >&2; pwd; read line || echo no-input; printf 'no newline'; exit 3", project / "sub");
    ASSERT_TRUE(r.ok()) << r.error();
    // "err" stands between "out" and the folder because both streams share a pipe. `read` fails at
    // once on the empty input, and output without a final newline gets one before the status line.
    EXPECT_EQ(r.value(), "out\nerr\n" + (project / "sub") + "\nno-input\nno newline\n退出码: 3");

    const auto quiet = run("true", project.path());
    ASSERT_TRUE(quiet.ok());
    // With no output there is no blank line in front of the status.
    EXPECT_EQ(quiet.value(), "退出码: 0");
    // Read without waiting: a run has to be off the list by the time its reply arrives.
    EXPECT_EQ(running(), 0u);
}

TEST_F(ShellCommands, AFolderOutsideTheProjectIsRefusedAndNothingRuns) {
    fs::create_directory_symlink(elsewhere.path(), project / "out-link");
    fs::create_directory_symlink(project / "sub", project / "in-link");
    fs::create_directories(project.path() + "-sibling");
    std::ofstream(project / "file.txt") << "x";
    // An absolute path outside the project, so the file would show up here whichever folder a
    // wrongly accepted command ran in.
    const std::string marker = elsewhere / "marker";
    struct Case {
        std::string cwd;
        std::string error;
    };
    // The sibling's path begins with the project's whole path, so comparing plain string prefixes
    // would let it in. "sub/../.." starts inside but resolves to the project's parent. Each
    // message repeats the path as it was given, not as resolved.
    const Case refused[] = {
        {elsewhere.path(), "工作目录不在项目之内: " + elsewhere.path()},
        {project / "out-link", "工作目录不在项目之内: " + (project / "out-link")},
        {project / "sub/../..", "工作目录不在项目之内: " + (project / "sub/../..")},
        {project.path() + "-sibling", "工作目录不在项目之内: " + project.path() + "-sibling"},
        {"sub", "路径必须是绝对路径: sub"},
        {project / "missing", "工作目录无效: " + (project / "missing") + " (No such file or directory (os error 2))"},
        {project / "file.txt", "工作目录不是文件夹: " + (project / "file.txt")},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.cwd);
        const auto r = run("touch " + marker, c.cwd);
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(r.error(), c.error);
    }
    // The sibling lies beside the temp folder, not in it, so it is removed by hand.
    fs::remove_all(project.path() + "-sibling");
    EXPECT_FALSE(fs::exists(marker));

    // A link that stays inside is followed: the command runs in its target.
    const auto inside = run("pwd", project / "in-link");
    ASSERT_TRUE(inside.ok()) << inside.error();
    EXPECT_EQ(inside.value(), (project / "sub") + "\n退出码: 0");
}

TEST_F(ShellCommands, OutputPastTheCapIsCutAtACharacterWithTheNoteAndTheCommandRunsToItsEnd) {
    // 9 ASCII bytes, then 中 (3 bytes) over and over: a cap of 10 bytes falls inside the first 中.
    const auto r = run("i=0; while [ $i -lt 2000 ]; do printf 'abcdefghi中'; i=$((i+1)); done; echo; exit 4",
                       project.path(), {120s, 10});
    ASSERT_TRUE(r.ok()) << r.error();
    // Each round prints 9 + 3 = 12 bytes and the last echo adds one: 24001. The cap of 10 is cut
    // back to the 9 letters, so the note counts 24001 - 9 = 23992 bytes dropped. Status 4 shows
    // that the loop ran on past the cap.
    const std::size_t total = 2000 * 12 + 1;
    EXPECT_EQ(r.value(),
              "abcdefghi\n…（输出超过 10 字节，其余 " + std::to_string(total - 9) + " 字节已省略）\n退出码: 4");

    // The default cap is 262144 bytes, so 300000 - 262144 = 37856 are dropped; here the note gives
    // the cap in KiB.
    const auto kib = run("head -c 300000 /dev/zero | tr '\\0' x", project.path());
    ASSERT_TRUE(kib.ok());
    EXPECT_EQ(kib.value(), std::string(256 * 1024, 'x') + "\n…（输出超过 256 KiB，其余 " +
                               std::to_string(300000 - 256 * 1024) + " 字节已省略）\n退出码: 0");
}

TEST_F(ShellCommands, TheTimeLimitEndsTheCommandWithEveryChild) {
    const auto started = std::chrono::steady_clock::now();
    const auto r =
        run("sleep 1000 & echo $! > bg.pid; echo $$ > sh.pid; echo started; sleep 1000", project.path(), {300ms, 1024});
    ASSERT_TRUE(r.ok()) << r.error();
    EXPECT_LT(std::chrono::steady_clock::now() - started, 20s);
    // Reaching the limit is still a successful reply: the output so far, the note, then 137 = 128
    // + 9 for SIGKILL.
    EXPECT_EQ(r.value(), "started\n（命令运行超过 300 毫秒，已被终止）\n退出码: 137");
    for (const char* file : {"bg.pid", "sh.pid"}) {
        const pid_t pid = pid_in(project / file);
        EXPECT_TRUE(eventually([&] { return !alive(pid); })) << file;
    }
}

TEST_F(ShellCommands, ABackgroundChildEndsWithItsShellAndDoesNotHoldTheReplyBack) {
    // The sleep inherits the output pipe and would hold it open for 1000 s. A reply that waited
    // for the end of the pipe would miss run()'s 30 s.
    const auto r = run("sleep 1000 & echo $! > bg.pid; echo done", project.path());
    ASSERT_TRUE(r.ok()) << r.error();
    EXPECT_EQ(r.value(), "done\n退出码: 0");
    const pid_t pid = pid_in(project / "bg.pid");
    EXPECT_TRUE(eventually([&] { return !alive(pid); }));
}

TEST_F(ShellCommands, CancelEndsTheRunAtOnceAndOnlyThatOne) {
    auto other = start("echo $$ > other.pid; sleep 1000", project.path(), "other");
    auto cancelled = start("sleep 1000 & echo $! > bg.pid; echo $$ > sh.pid; wait", project.path(), "r1");
    // Waiting for the pid files also makes sure that both runs are under way before the id is
    // reused and the cancel is sent.
    const pid_t shell = pid_in(project / "sh.pid");
    const pid_t child = pid_in(project / "bg.pid");
    const pid_t other_shell = pid_in(project / "other.pid");

    // While it runs its id is taken.
    auto again = start("true", project.path(), "r1");
    ASSERT_EQ(again.wait_for(10s), std::future_status::ready);
    const auto twice = again.get();
    ASSERT_FALSE(twice.ok());
    EXPECT_EQ(twice.error(), "命令 r1 已在运行");

    EXPECT_TRUE(term::cancel_shell_command(*state, "r1").ok());
    ASSERT_EQ(cancelled.wait_for(10s), std::future_status::ready);
    const auto r = cancelled.get();
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(), "命令已取消");
    EXPECT_TRUE(eventually([&] { return !alive(shell) && !alive(child); }));
    EXPECT_TRUE(alive(other_shell));
    // A wait of zero only asks whether a reply is there: the other run must not have answered yet.
    EXPECT_EQ(other.wait_for(0s), std::future_status::timeout);

    // An id that has ended (or never ran) is no error; ending every run at exit ends the other one too.
    EXPECT_TRUE(term::cancel_shell_command(*state, "r1").ok());
    EXPECT_TRUE(term::cancel_shell_command(*state, "never").ok());
    term::end_shell_commands(*state);
    ASSERT_EQ(other.wait_for(10s), std::future_status::ready);
    EXPECT_FALSE(other.get().ok());
    // The reply may come before the processes are gone and the list is empty, so both are polled.
    EXPECT_TRUE(eventually([&] { return !alive(other_shell) && running() == 0; }));
}

TEST_F(ShellCommands, ThroughTheTableTheTerminalQueueGoesOnWhileACommandRuns) {
    vx::test::NullSink sink;
    vx::ThreadExecutor executor;
    vx::App app{sink, executor, state};
    // Sends a command by name with JSON arguments, as a caller of the command table does, and
    // returns a future for its reply.
    auto call = [&](const std::string& name, nlohmann::json args) {
        auto promise = std::make_shared<std::promise<vx::CommandReply>>();
        auto future = promise->get_future();
        EXPECT_TRUE(vx::command_dispatcher(
            app, {name, args.dump(), nullptr, [promise](vx::CommandReply r) { promise->set_value(std::move(r)); }}));
        return future;
    };
    auto slow = call("run_shell_command", {{"command", "echo $$ > sh.pid; sleep 1000"},
                                           {"cwd", project.path()},
                                           {"projectPath", project.path()},
                                           {"runId", "slow"}});
    // Once the pid is there the slow command is running, so the calls below really overlap with
    // it.
    const pid_t shell = pid_in(project / "sh.pid");
    // Another terminal call is answered meanwhile; so is a command of its own.
    auto listed = call("list_terminals", nlohmann::json::object());
    ASSERT_EQ(listed.wait_for(10s), std::future_status::ready);
    // The list is built from `sessions`; the assistant's runs are kept in `shell_runs` and do not
    // appear as terminals.
    EXPECT_EQ(listed.get().json, "[]");
    auto quick =
        call("run_shell_command", {{"command", "echo 岚枢"}, {"cwd", project.path()}, {"projectPath", project.path()}});
    ASSERT_EQ(quick.wait_for(10s), std::future_status::ready);
    const auto answer = quick.get();
    EXPECT_TRUE(answer.ok);
    // The reply is a JSON string, so it is parsed before the comparison and the check does not
    // depend on how characters are escaped.
    EXPECT_EQ(nlohmann::json::parse(answer.json), "岚枢\n退出码: 0");

    auto cancel = call("cancel_shell_command", {{"runId", "slow"}});
    ASSERT_EQ(cancel.wait_for(10s), std::future_status::ready);
    EXPECT_EQ(cancel.get().json, "null");
    ASSERT_EQ(slow.wait_for(10s), std::future_status::ready);
    const auto stopped = slow.get();
    EXPECT_FALSE(stopped.ok);
    // A failure's text is JSON as well, hence the quotes inside the expected value.
    EXPECT_EQ(stopped.json, "\"命令已取消\"");
    EXPECT_TRUE(eventually([&] { return !alive(shell); }));
    executor.join();
}

}  // namespace
