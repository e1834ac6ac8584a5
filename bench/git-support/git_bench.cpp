/*
 * Builds benchmark repositories and times child processes. HistoryWriter only appends fast-import
 * text to a string, so commits and refs reach a repository once that string is passed to
 * fast_import. Both git and fast_import go through run_measured and end the process on a nonzero
 * exit. GitSandbox changes this process's environment, which run_measured hands to each child, so
 * it has to exist before the first git call.
 */
#include "git_bench.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>

extern char** environ;

namespace vx::bench {

namespace {

[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "%s\n", what.c_str());
    std::exit(1);
}

}  // namespace

GitSandbox::GitSandbox(const std::string& name)
    : root_(fs::temp_directory_path() / ("vx-bench-" + name + "-" + std::to_string(::getpid()))) {
    // Creates the root along with "home", which must exist before .gitconfig is written into it.
    fs::create_directories(root_ / "home");
    std::ofstream(root_ / "home" / ".gitconfig") << "[init]\n\tdefaultBranch = main\n";
    setenv("HOME", (root_ / "home").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (root_ / "home").c_str(), 1);
    setenv("GIT_CONFIG_NOSYSTEM", "1", 1);
    setenv("GIT_AUTHOR_NAME", "Bench", 1);
    setenv("GIT_AUTHOR_EMAIL", "bench@example.com", 1);
    setenv("GIT_COMMITTER_NAME", "Bench", 1);
    setenv("GIT_COMMITTER_EMAIL", "bench@example.com", 1);
}

GitSandbox::~GitSandbox() {
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    fs::remove_all(root_, ec);
}

std::string git(const fs::path& dir, std::vector<std::string> args) {
    args.insert(args.begin(), "git");
    Measured m = run_measured(args, dir, true);
    // args[1] is the caller's first argument, so `args` must not arrive empty.
    if (m.exit_code != 0) fail("git " + args[1] + " failed with " + std::to_string(m.exit_code));
    return m.out;
}

void fast_import(const fs::path& dir, const std::string& stream) {
    // The stream goes through a file because run_measured gives its child /dev/null as standard
    // input; the shell redirects over that. `dir` must already be initialized, as .git has to
    // exist.
    const fs::path file = dir / ".git" / "bench-stream";
    std::ofstream(file, std::ios::binary) << stream;
    Measured m = run_measured({"sh", "-c", "git fast-import --quiet < .git/bench-stream"}, dir);
    fs::remove(file);
    if (m.exit_code != 0) fail("git fast-import failed");
}

// Marks start at 1, which leaves 0 free to mean "no parent" or "no merge". Only a parentless
// commit writes a file; the others keep their first parent's tree.
int HistoryWriter::commit(int parent, int merged, const std::string& subject) {
    static const char* const kAuthors[] = {"Lin Wei",    "Zhao Min", "Anna Berg",   "Tomás Ruiz", "Priya Nair",
                                           "Kenji Sato", "Olu Ade",  "Marta Nowak", "Chen Jie",   "Sam Lee"};
    const int mark = next_mark_++;
    // Adds 300 to 1199 seconds, so commit dates strictly increase in mark order.
    time_ += 300 + static_cast<long long>(rng_ % 900);
    rng_ = rng_ * 1103515245u + 12345u;
    const char* author = kAuthors[(rng_ >> 8) % 10];
    std::string message = subject + "\n\nWhy: keeps the " + std::to_string(mark % 97) +
                          " path consistent with the module it\nbelongs to; see the discussion in review " +
                          std::to_string(mark) + ".\n";
    stream_ += "commit refs/heads/scratch\nmark :" + std::to_string(mark) + "\n";
    const std::string who = std::string(author) + " <" + std::to_string((rng_ >> 4) % 10) + "dev@example.com> ";
    stream_ += "author " + who + std::to_string(time_) + " +0800\n";
    stream_ += "committer " + who + std::to_string(time_) + " +0800\n";
    stream_ += "data " + std::to_string(message.size()) + "\n" + message;
    if (parent) stream_ += "from :" + std::to_string(parent) + "\n";
    if (merged) stream_ += "merge :" + std::to_string(merged) + "\n";
    if (!parent) stream_ += "M 100644 inline README\ndata 7\nbench.\n";
    stream_ += "\n";
    return mark;
}

// `shape.commits` is a minimum: a merge adds a whole topic at once, so with one commit missing,
// merging a topic of 3 adds 4. Topics still open at the end stay in the stream but are not
// reachable from the returned tip. With max_open_topics 0 the result is a straight line of exactly
// `commits`.
int HistoryWriter::extend(int from, const HistoryShape& shape) {
    rng_ = shape.seed;
    struct Topic {
        int tip;
        int left;   // commits still to come before it is merged
        int count;  // commits it has so far
    };
    std::vector<Topic> topics;
    int main_tip = from;
    int reachable = 0;
    // Draws 0 to n - 1, n nonzero. commit() advances the same rng_, so an extra draw anywhere
    // changes the rest of the history.
    auto next = [&](unsigned n) {
        rng_ = rng_ * 1103515245u + 12345u;
        return static_cast<int>((rng_ >> 16) % n);
    };
    if (!main_tip) main_tip = commit(0, 0, "Initial import"), ++reachable;
    while (reachable < shape.commits) {
        const int roll = next(100);
        if (roll < 20 && static_cast<int>(topics.size()) < shape.max_open_topics) {
            topics.push_back({commit(main_tip, 0, "Start topic " + std::to_string(next_mark_)), next(6), 1});
        } else if (roll < 75 && !topics.empty()) {
            const std::size_t i = static_cast<std::size_t>(next(static_cast<unsigned>(topics.size())));
            Topic& t = topics[i];
            // Topic commits are not counted until the merge. A topic that drew left = 2 reaches
            // count 3, and its merge then adds 4.
            if (t.left > 0) {
                t.tip = commit(t.tip, 0, "Topic work " + std::to_string(next_mark_));
                --t.left;
                ++t.count;
                continue;
            }
            // Merged: the topic's commits and the merge become reachable from main.
            reachable += t.count + 1;
            main_tip = commit(main_tip, t.tip, "Merge topic " + std::to_string(t.tip));
            // merges_ lives across extend calls, so tag names do not repeat: merge 10 gives
            // lightweight v1, merge 20 annotated v2.
            if (++merges_ % 10 == 0) {
                const std::string name = "v" + std::to_string(merges_ / 10);
                if (merges_ % 20 == 0) {
                    stream_ += "tag " + name + "\nfrom :" + std::to_string(main_tip) +
                               "\ntagger Bench <bench@example.com> " + std::to_string(time_) +
                               " +0800\ndata 8\nrelease\n\n";
                } else {
                    stream_ += "reset refs/tags/" + name + "\nfrom :" + std::to_string(main_tip) + "\n\n";
                }
            }
            topics.erase(topics.begin() + static_cast<long>(i));
        } else {
            main_tip = commit(main_tip, 0, "Fix " + std::to_string(next_mark_));
            ++reachable;
        }
    }
    return main_tip;
}

// Commits move refs/heads/scratch, so set that ref after the last extend.
void HistoryWriter::set_ref(const std::string& ref, int mark) {
    stream_ += "reset " + ref + "\nfrom :" + std::to_string(mark) + "\n\n";
}

Measured run_measured(const std::vector<std::string>& argv, const fs::path& cwd, bool keep_output) {
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    int pipe_fds[2] = {-1, -1};
    // Close-on-exec leaves the child only the copy made on descriptor 1.
    if (keep_output && ::pipe2(pipe_fds, O_CLOEXEC) != 0) fail("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (keep_output) posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], 1);
    else posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());

    Measured m;
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = -1;
    if (posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ) != 0) fail("cannot start " + argv[0]);
    posix_spawn_file_actions_destroy(&actions);
    // The parent's write end must be closed or the read never sees the end. Reading comes before
    // waiting, since a child blocked on a full pipe would never exit.
    if (keep_output) {
        ::close(pipe_fds[1]);
        char buf[65536];
        for (ssize_t n; (n = ::read(pipe_fds[0], buf, sizeof buf)) > 0;) m.out.append(buf, static_cast<std::size_t>(n));
        ::close(pipe_fds[0]);
    }
    int status = 0;
    rusage usage{};
    // wait4 reports this child's own usage, not a peak over all earlier children.
    if (::wait4(pid, &status, 0, &usage) != pid) fail("wait failed");
    m.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    m.peak_kb = usage.ru_maxrss;
    // A child killed by a signal yields -1, which callers treat as failure.
    m.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return m;
}

std::string self_executable() { return fs::read_symlink("/proc/self/exe").string(); }

// Sorts its own copy. An even count gives the upper middle value: 1, 2, 3, 4 yields 3.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

}  // namespace vx::bench
