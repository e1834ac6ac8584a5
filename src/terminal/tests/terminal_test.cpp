// A real shell in a real pty: dash, interactive, with no rc file and the prompt "$ ".
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <regex>
#include <set>
#include <thread>

#include <nlohmann/json.hpp>

#include "lib/command.h"
#include "platform/pty.h"
#include "terminal/terminal_commands.h"
#include "testing/command_doubles.h"

namespace {

using namespace std::chrono_literals;
namespace term = vx::terminal;

// One call of the sink, taken apart from its JSON payload. `data` is filled for "terminal-output"
// and `code` for the exit event; the other field keeps its default.
struct Event {
    std::string name;
    std::string id;
    std::string data;
    int code = 0;
};

// Records every event. It lives for the whole process: reader threads are detached and may still be
// finishing an emit when a test returns.
class RecordingSink : public vx::EventSink {
public:
    // Called from the terminals' reader threads while the test thread polls. A payload that lacks
    // a member read here makes at() throw, so nothing is recorded for it.
    void emit(std::string name, std::string payload) override {
        const auto j = nlohmann::json::parse(payload);
        Event e{name, j.at("id").get<std::string>(), "", 0};
        if (name == "terminal-output") {
            // The payload's member order is part of the contract.
            EXPECT_EQ(payload.rfind("{\"id\":", 0), 0u);
            e.data = j.at("data").get<std::string>();
        } else {
            // The expected text is rebuilt and compared as a whole, for example
            // {"id":"abc","code":3}, so an extra member, a space or another order fails.
            EXPECT_EQ(payload, "{\"id\":\"" + e.id + "\",\"code\":" + std::to_string(j.at("code").get<int>()) + "}");
            e.code = j.at("code").get<int>();
        }
        // Taken only now, so that parsing and the checks above run without holding up other
        // emitters or a waiting test.
        std::lock_guard lock(mutex_);
        events_.push_back(std::move(e));
        changed_.notify_all();
    }

    // Hands out copies in order of arrival, so callers can walk them unlocked while further events
    // come in.
    std::vector<Event> events_of(const std::string& id) {
        std::lock_guard lock(mutex_);
        std::vector<Event> out;
        for (const auto& e : events_)
            if (e.id == id) out.push_back(e);
        return out;
    }
    // Events are only ever appended, so an offset into this text stays valid in later, longer
    // results. wait_output() and run() build on that.
    std::string output_of(const std::string& id) {
        std::string out;
        for (const auto& e : events_of(id))
            if (e.name == "terminal-output") out += e.data;
        return out;
    }
    // Waits until the terminal's output (from `from` on) holds `needle`; returns the offset after it.
    std::size_t wait_output(const std::string& id, const std::string& needle, std::size_t from = 0) {
        std::size_t at = std::string::npos;
        wait([&] {
            const std::string out = output_of(id);
            at = out.size() > from ? out.find(needle, from) : std::string::npos;
            return at != std::string::npos;
        });
        EXPECT_NE(at, std::string::npos) << "no " << needle << " in:\n" << output_of(id);
        // After a failed wait the caller gets its own starting offset back, which is still a
        // usable position for the next search.
        return at == std::string::npos ? from : at + needle.size();
    }
    // Answers nullopt when no exit event came within the limit. Events are kept, so an exit that
    // happened earlier is found at once.
    std::optional<int> wait_exit(const std::string& id, std::chrono::seconds limit = 10s) {
        std::optional<int> code;
        wait(
            [&] {
                for (const auto& e : events_of(id))
                    if (e.name == "terminal-exit") code = e.code;
                return code.has_value();
            },
            limit);
        return code;
    }

private:
    // `done` locks mutex_ itself through events_of(), and std::mutex is not recursive, so the lock
    // must be released around each call of it.
    template <class P>
    void wait(P done, std::chrono::seconds limit = 10s) {
        // Fixed once, before the loop: output of other terminals also wakes the wait and must not
        // extend the limit.
        const auto deadline = std::chrono::steady_clock::now() + limit;
        std::unique_lock lock(mutex_);
        while (true) {
            lock.unlock();
            const bool ok = done();
            lock.lock();
            if (ok || changed_.wait_until(lock, deadline) == std::cv_status::timeout) {
                if (!ok) {
                    lock.unlock();
                    // A last look after the deadline. Its return value is dropped, but the lambdas
                    // store what they find in the caller's variables, so an event that just came
                    // in still counts.
                    done();
                }
                return;
            }
        }
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Event> events_;
};

RecordingSink& sink() {
    static auto* s = new RecordingSink;
    return *s;
}

// The numbers of our open descriptors (the listing's own among them).
std::set<int> descriptors() {
    std::set<int> fds;
    if (DIR* d = ::opendir("/proc/self/fd")) {
        // The entries "." and ".." are skipped because atoi would turn them into 0, the number of
        // standard input.
        while (const dirent* e = ::readdir(d))
            if (e->d_name[0] != '.') fds.insert(std::atoi(e->d_name));
        ::closedir(d);
    }
    return fds;
}

// Counts every directory entry, so the result includes ".", ".." and the listing's own descriptor.
// Compare two calls with each other; the number by itself is three too high.
int open_descriptors() {
    int n = 0;
    if (DIR* d = ::opendir("/proc/self/fd")) {
        while (::readdir(d)) ++n;
        ::closedir(d);
    }
    return n;
}

// A child that has ended but was not waited for keeps its /proc entry, so this turns true only
// once the process has been reaped.
bool process_gone(pid_t pid) {
    struct stat st {};
    return ::stat(("/proc/" + std::to_string(pid)).c_str(), &st) != 0;
}

// Each test gets its own manager, folder and list of opened terminals, while the sink is shared by
// all of them. Events are therefore told apart by terminal id.
class Terminals : public ::testing::Test {
protected:
    // These variables belong to the whole process. Tests that point SHELL elsewhere don't restore
    // it; the next SetUp does.
    void SetUp() override {
        ::setenv("SHELL", "/bin/sh", 1);
        ::setenv("PS1", "$ ", 1);
        ::unsetenv("ENV");
        const char* tmp = std::getenv("VX_TEST_TMP");
        // Process id and test name keep parallel runs and neighbouring tests in separate folders.
        folder = std::string(tmp ? tmp : "/tmp") + "/terminal-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::filesystem::create_directories(folder);
        ::setenv("HOME", folder.c_str(), 1);
    }
    void TearDown() override {
        // All terminals are told to close before any is waited for, so the shells end side by
        // side. Ids that a test has already closed may be in the list too.
        for (const auto& id : opened) (void)term::close_terminal(*state, id);
        for (const auto& id : opened) sink().wait_exit(id);
    }

    // Returns after the first prompt, so that run() can take the next "$ " it meets for the one
    // after its command. On failure the id is empty and TearDown has nothing to close.
    std::string create(std::optional<std::string> cwd = std::nullopt, std::optional<std::string> shell = std::nullopt) {
        auto info = term::create_terminal(sink(), state, cwd, shell);
        EXPECT_TRUE(info.ok()) << (info.ok() ? "" : info.error());
        if (!info.ok()) return "";
        opened.push_back(info->id);
        sink().wait_output(info->id, "$ ");
        return info->id;
    }
    void type(const std::string& id, const std::string& text) {
        auto s = term::write_terminal(*state, id, text);
        EXPECT_TRUE(s.ok()) << (s.ok() ? "" : s.error());
    }
    // Runs a command line and returns what it printed before the next prompt.
    std::string run(const std::string& id, const std::string& line) {
        // The counter makes each marker new within a test, so one left in earlier output cannot
        // match.
        const std::string marker = "__done_" + std::to_string(++commands) + "__";
        // Must be read before typing; otherwise part of the echo could already lie before the
        // offset.
        const std::size_t from = sink().output_of(id).size();
        type(id, line + "; echo " + marker + "\n");
        // Skip the echoed command line, then wait for the marker printed on its own line.
        const std::size_t start = sink().wait_output(id, "\r\n", from);
        // The echoed line contains the marker too, which is why the search begins after its line
        // break.
        const std::size_t end = sink().wait_output(id, marker + "\r\n", start);
        // The next prompt, so that the next line's echo cannot come before it.
        sink().wait_output(id, "$ ", end);
        // Cuts off the marker and its "\r\n". If the shell prints "42\r\n__done_1__\r\n", end -
        // start is 16, and 16 - 10 - 2 leaves the 4 bytes "42\r\n".
        return sink().output_of(id).substr(start, end - start - marker.size() - 2);
    }
    std::vector<std::string> ids() {
        auto r = term::list_terminals(*state);
        EXPECT_TRUE(r.ok());
        return r.ok() ? r.value() : std::vector<std::string>{};
    }
    bool listed(const std::string& id) {
        const auto all = ids();
        return std::find(all.begin(), all.end(), id) != all.end();
    }

    std::shared_ptr<vx::TerminalManager> state = vx::new_terminal_manager();
    std::vector<std::string> opened;
    std::string folder;
    int commands = 0;
};

TEST_F(Terminals, AShellAnswersIsResizedAndItsExitEndsTheTerminal) {
    // Called directly instead of through create(), because the returned info itself is checked
    // below.
    auto info = term::create_terminal(sink(), state, std::nullopt, std::nullopt);
    ASSERT_TRUE(info.ok()) << info.error();
    const std::string id = info->id;
    opened.push_back(id);
    EXPECT_TRUE(
        std::regex_match(id, std::regex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}")));
    EXPECT_EQ(info->title, "终端 " + id.substr(0, 6));
    EXPECT_EQ(vx::write_json_compact(info.value()),
              R"({"id":")" + id + R"(","title":"终端 )" + id.substr(0, 6) + R"("})");
    EXPECT_TRUE(listed(id));
    // create() would have waited for this prompt; run() needs it out of the way.
    sink().wait_output(id, "$ ");

    // The echo shows the expression, not its value, so 42 can only come from the shell having
    // evaluated it.
    EXPECT_EQ(run(id, "echo $((6*7))"), "42\r\n");
    EXPECT_EQ(run(id, "stty size"), "24 80\r\n");
    // The call takes columns first, while stty prints rows first: 100, 30 becomes "30 100".
    ASSERT_TRUE(term::resize_terminal(*state, id, 100, 30).ok());
    EXPECT_EQ(run(id, "stty size"), "30 100\r\n");
    EXPECT_EQ(run(id, "echo $TERM; pwd"), "xterm-256color\r\n" + folder + "\r\n");
    ASSERT_TRUE(term::write_terminal(*state, id, "").ok());

    // Sent with type(), since run() would wait for a marker that a shell that has exited can't
    // print.
    type(id, "exit 3\n");
    EXPECT_EQ(sink().wait_exit(id), 3);
    // The exit event is the terminal's last, and the entry goes with it.
    const auto events = sink().events_of(id);
    EXPECT_EQ(events.back().name, "terminal-exit");
    // The exit event can be seen before the entry is removed, so this polls for up to 100 * 20 ms,
    // about two seconds.
    for (int i = 0; i < 100 && listed(id); ++i) std::this_thread::sleep_for(20ms);
    EXPECT_FALSE(listed(id));
    const std::string gone = "终端 " + id + " 不存在";
    EXPECT_EQ(term::write_terminal(*state, id, "x").error(), gone);
    EXPECT_EQ(term::resize_terminal(*state, id, 80, 24).error(), gone);
    // Unlike write and resize, closing a terminal that is already gone succeeds.
    EXPECT_TRUE(term::close_terminal(*state, id).ok());
}

TEST_F(Terminals, CommandsReachTheServiceThroughTheTable) {
    vx::test::InlineExecutor executor;
    vx::App app{sink(), executor, state};
    // The reply is returned right after dispatching. That works because InlineExecutor runs each
    // task on this thread, before the dispatcher returns.
    auto call = [&](std::string name, std::string payload) {
        vx::CommandReply reply;
        EXPECT_TRUE(vx::command_dispatcher(app, {name, payload, nullptr, [&](vx::CommandReply r) { reply = r; }}));
        return reply;
    };
    EXPECT_EQ(call("list_terminals", "{}").json, "[]");
    const auto created = call("create_terminal", R"({"shell":"cmd"})");
    ASSERT_TRUE(created.ok) << created.json;
    const std::string id = nlohmann::json::parse(created.json).at("id");
    opened.push_back(id);
    EXPECT_EQ(call("list_terminals", "{}").json, "[\"" + id + "\"]");
    sink().wait_output(id, "$ ");
    // In the raw string, \n is two characters, a JSON escape; parsing turns it into the newline
    // that makes the shell run the line.
    EXPECT_EQ(call("write_terminal", R"({"id":")" + id + R"(","data":"echo $((7*6))\n"})").json, "null");
    sink().wait_output(id, "42");
    EXPECT_EQ(call("resize_terminal", R"({"id":")" + id + R"(","cols":120,"rows":40})").json, "null");
    // A failure also travels as JSON, so the message arrives as a quoted string.
    EXPECT_EQ(call("write_terminal", R"({"id":"nope","data":"x"})").json, R"("终端 nope 不存在")");
    EXPECT_EQ(call("close_terminal", R"({"id":")" + id + R"("})").json, "null");
    EXPECT_TRUE(sink().wait_exit(id).has_value());
    EXPECT_EQ(call("close_terminal", R"({"id":")" + id + R"("})").json, "null");
}

TEST_F(Terminals, CloseEndsEvenAShellThatIgnoresHangupAndReapsIt) {
    const std::string id = create();
    // An empty trap action makes the shell ignore the signal, and $$ is the shell's own pid.
    const std::string pid_line = run(id, "trap '' HUP; echo pid=$$");
    const pid_t pid = std::stoi(pid_line.substr(pid_line.find('=') + 1));
    ASSERT_TRUE(term::close_terminal(*state, id).ok());
    // The entry is gone as soon as close returns, without waiting for the exit event.
    EXPECT_FALSE(listed(id));
    const auto code = sink().wait_exit(id);
    ASSERT_TRUE(code.has_value());
    // Death by a signal is reported as 128 plus its number: 137 for SIGKILL here, 129 for SIGHUP
    // below.
    EXPECT_EQ(*code, 128 + SIGKILL);
    EXPECT_TRUE(process_gone(pid)) << "the shell was not reaped";
    // A shell that obeys the hangup reports it.
    const std::string polite = create();
    ASSERT_TRUE(term::close_terminal(*state, polite).ok());
    EXPECT_EQ(sink().wait_exit(polite), 128 + SIGHUP);
}

TEST_F(Terminals, LargeOutputArrivesInOrderInChunksOfAtMost8192Bytes) {
    const std::string id = create();
    std::string expected;
    for (int i = 1; i <= 4000; ++i) expected += std::to_string(i) + "\r\n";  // 22,893 bytes
    EXPECT_EQ(run(id, "seq 1 4000"), expected);
    std::size_t chunks = 0;
    for (const auto& e : sink().events_of(id)) {
        if (e.name != "terminal-output") continue;
        EXPECT_LE(e.data.size(), 8192u);
        ++chunks;
    }
    // Prompt and echo events are counted as well, but 22,893 bytes at no more than 8192 per event
    // need three on their own.
    EXPECT_GE(chunks, 3u);
}

TEST_F(Terminals, ChineseOutputSurvivesChunkBoundaries) {
    // Each of these characters takes three bytes, and 8192 is not a multiple of three, so a full
    // chunk of raw bytes would end inside a character.
    std::string text;
    while (text.size() < 40000) text += "终端输出中文，";
    std::ofstream(folder + "/zh.txt") << text;
    const std::string id = create();
    const std::string out = run(id, "cat zh.txt");
    // The file has no final newline, so the marker follows the text directly and run() returns
    // exactly the file's content.
    EXPECT_EQ(out, text);
    // These three bytes are U+FFFD, which decode_utf8_chunk writes in place of invalid input.
    EXPECT_EQ(sink().output_of(id).find("\xEF\xBF\xBD"), std::string::npos);
}

TEST_F(Terminals, ClosingOneLeavesNoZombieNorDescriptorAndNoShellSeesAnotherTerminal) {
    const std::string keep = create();
    // Taken while `keep` is open, so the count must return to this value once `gone` has released
    // its descriptors.
    const int before = open_descriptors();
    const std::string gone = create();
    // Each shell holds its own pty only: no other master, eventfd or pidfd of ours reached it.
    const std::string fds = run(gone, "ls -l /proc/$$/fd");
    EXPECT_EQ(fds.find("ptmx"), std::string::npos) << fds;
    EXPECT_EQ(fds.find("anon_inode"), std::string::npos) << fds;
    const std::string pid_line = run(gone, "echo pid=$$");
    const pid_t pid = std::stoi(pid_line.substr(pid_line.find('=') + 1));

    ASSERT_TRUE(term::close_terminal(*state, gone).ok());
    ASSERT_TRUE(sink().wait_exit(gone).has_value());
    // Descriptors may be closed shortly after the exit event, hence the polling before the count
    // is checked.
    for (int i = 0; i < 100 && open_descriptors() != before; ++i) std::this_thread::sleep_for(20ms);
    EXPECT_EQ(open_descriptors(), before);
    EXPECT_TRUE(process_gone(pid));
    EXPECT_EQ(run(keep, "echo still here"), "still here\r\n");
}

TEST_F(Terminals, AMissingShellFailsAtOnceWithNothingRegistered) {
    ::setenv("SHELL", (folder + "/no-such-shell").c_str(), 1);
    const std::set<int> before = descriptors();
    auto info = term::create_terminal(sink(), state, std::nullopt, std::nullopt);
    ASSERT_FALSE(info.ok());
    EXPECT_EQ(info.error(), "No such file or directory (os error 2)");
    EXPECT_TRUE(ids().empty());
    // Nothing new stays open; a terminal of the test before may still be closing one of its own meanwhile.
    const std::set<int> after = descriptors();
    // A leak shows even through the listing's own descriptor. If 0 to 2 are open, the first
    // listing sees itself as 3; a leaked 3 would push the second to 4, which `before` does not
    // hold.
    EXPECT_TRUE(std::includes(before.begin(), before.end(), after.begin(), after.end()));
}

TEST_F(Terminals, WorkingFolderIsCwdWhenItExistsElseHome) {
    const std::string sub = folder + "/项目";
    std::filesystem::create_directories(sub);
    const std::string in_sub = create(sub);
    EXPECT_EQ(run(in_sub, "pwd"), sub + "\r\n");
    // A folder that does not exist is no error: the shell starts in HOME, which SetUp set to
    // `folder`.
    const std::string in_home = create(folder + "/missing");
    EXPECT_EQ(run(in_home, "pwd"), folder + "\r\n");
}

TEST_F(Terminals, InputForAShellThatDoesNotReadIsBoundedAndNeverBlocks) {
    const std::string script = folder + "/deaf.sh";
    // In raw mode the line discipline stops taking input once its buffer is full; a line being edited would
    // take and drop every further byte, so the writer could drain faster than the test writes.
    std::ofstream(script) << "#!/bin/sh\nstty raw -echo\necho ready\nexec sleep 60\n";
    ::chmod(script.c_str(), 0755);
    ::setenv("SHELL", script.c_str(), 1);
    // create() would wait for a "$ " that this script does not print. "ready" comes after stty, so
    // once it is seen raw mode is on.
    auto info = term::create_terminal(sink(), state, std::nullopt, std::nullopt);
    ASSERT_TRUE(info.ok()) << info.error();
    const std::string id = info->id;
    opened.push_back(id);
    sink().wait_output(id, "ready");

    const std::string block(64 * 1024, 'x');
    std::string failure;
    const auto start = std::chrono::steady_clock::now();
    // 40 blocks of 64 KiB are 2.5 MiB, well beyond the 1 MiB limit (16 blocks) even after the
    // pty's own buffer has taken some.
    for (int i = 0; i < 40 && failure.empty(); ++i) {
        auto s = term::write_terminal(*state, id, block);
        if (!s.ok()) failure = s.error();
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
    EXPECT_EQ(failure, "终端 " + id + " 的输入积压超过 1 MiB，本次写入未执行");
    ASSERT_TRUE(term::close_terminal(*state, id).ok());
    EXPECT_TRUE(sink().wait_exit(id).has_value());
}

TEST_F(Terminals, ABrokenRegistryLockAnswersTheLockFailureText) {
    // With the flag set, all five calls must give the same text. The unknown id "x" shows that the
    // lock is checked first: otherwise close would succeed and write would say that the terminal
    // does not exist.
    state->poisoned = true;
    const std::string text = "poisoned lock: another task failed inside";
    EXPECT_EQ(term::create_terminal(sink(), state, std::nullopt, std::nullopt).error(), text);
    EXPECT_EQ(term::write_terminal(*state, "x", "y").error(), text);
    EXPECT_EQ(term::resize_terminal(*state, "x", 80, 24).error(), text);
    EXPECT_EQ(term::close_terminal(*state, "x").error(), text);
    EXPECT_EQ(term::list_terminals(*state).error(), text);
    state->poisoned = false;
}

TEST(TerminalShells, ChoicesMapToLinuxShells) {
    ::setenv("SHELL", "/usr/bin/zsh-like", 1);
    struct Case {
        std::optional<std::string> shell;
        std::string program;
        std::vector<std::string> args;
    };
    // Names that are not recognized fall back to $SHELL without arguments. Only the resulting
    // command is compared; nothing is started, so the program need not exist.
    const Case cases[] = {
        {std::nullopt, "/usr/bin/zsh-like", {}},
        {"powershell", "/usr/bin/zsh-like", {}},
        {"CMD", "/usr/bin/zsh-like", {}},  // exact match only
        {"cmd", "/bin/sh", {}},
        {"wsl", "/usr/bin/zsh-like", {"-l"}},
        {"gitbash", "bash", {"--login", "-i"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shell.value_or("(none)"));
        const auto command = term::shell_command(c.shell);
        EXPECT_EQ(command.program, c.program);
        EXPECT_EQ(command.args, c.args);
    }
    ::setenv("SHELL", "", 1);
    // An empty SHELL counts as not set, so the result must come from elsewhere and still be an
    // absolute path.
    EXPECT_FALSE(term::user_shell().empty());  // the passwd entry, else /bin/bash
    EXPECT_EQ(term::user_shell().front(), '/');
}

TEST(TerminalShells, EnvironmentSaysXtermAndUtf8) {
    // A null `lang` or `lc_all` means that the variable is unset for that case.
    struct Case {
        const char* lang;
        const char* lc_all;
        const char* expected_lang;
    };
    // LC_ALL outranks LANG, so in the last case its UTF-8 locale suffices and LANG stays "C". In
    // the first two nothing names UTF-8, and LANG becomes "C.UTF-8". LC_CTYPE outranks LANG too,
    // so it is cleared below.
    const Case cases[] = {
        {"C", nullptr, "C.UTF-8"},
        {nullptr, nullptr, "C.UTF-8"},
        {"zh_CN.UTF-8", nullptr, "zh_CN.UTF-8"},
        {"C", "en_US.utf8", "C"},
    };
    ::unsetenv("LC_CTYPE");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected_lang);
        c.lang ? ::setenv("LANG", c.lang, 1) : ::unsetenv("LANG");
        c.lc_all ? ::setenv("LC_ALL", c.lc_all, 1) : ::unsetenv("LC_ALL");
        const auto env = vx::platform::pty_environment();
        EXPECT_NE(std::find(env.begin(), env.end(), "TERM=xterm-256color"), env.end());
        EXPECT_NE(std::find(env.begin(), env.end(), std::string("LANG=") + c.expected_lang), env.end());
    }
    ::unsetenv("LC_ALL");
}

}  // namespace
