// What the Git benchmarks share: a sandbox folder the git program and the library both see as the whole
// world, generated histories fed to `git fast-import`, and child processes measured for wall time and peak
// memory the same way on both sides.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace vx::bench {

namespace fs = std::filesystem;

// A temp folder with its own HOME (a fixed identity, branch "main", no system configuration), set for this
// process and so for every child; removed with everything in it on destruction.
class GitSandbox {
public:
    explicit GitSandbox(const std::string& name);
    ~GitSandbox();
    GitSandbox(const GitSandbox&) = delete;
    const fs::path& root() const { return root_; }

private:
    fs::path root_;
};

// Runs `git ARGS` in `dir` and returns its standard output; any failure ends the benchmark.
std::string git(const fs::path& dir, std::vector<std::string> args);
// Feeds a fast-import stream into the repository at `dir`.
void fast_import(const fs::path& dir, const std::string& stream);

// Commits of a generated history, as fast-import marks: the shape of a team's repository, where short
// topic branches fork from the main line, gather a few commits while the main line moves on, and are
// merged back; up to `max_open_topics` are open at once.
struct HistoryShape {
    int commits = 0;          // commits reachable from the final main tip that this call adds
    int max_open_topics = 8;  // how wide the graph gets
    unsigned seed = 1;
};

class HistoryWriter {
public:
    // Appends `shape.commits` commits on top of mark `from` (0: a new root) and returns the new main tip's
    // mark. Every tenth merge is tagged, alternately with an annotated and a lightweight tag.
    int extend(int from, const HistoryShape& shape);
    // Points `ref` at the commit of `mark`.
    void set_ref(const std::string& ref, int mark);
    const std::string& stream() const { return stream_; }

private:
    int commit(int parent, int merged, const std::string& subject);

    std::string stream_;
    int next_mark_ = 1;
    long long time_ = 1600000000;
    unsigned rng_ = 1;
    int merges_ = 0;
};

struct Measured {
    double ms = 0;
    long peak_kb = 0;  // the child's peak resident set
    int exit_code = -1;
    std::string out;  // its standard output, when kept
};

// Runs `argv` in `cwd`, standard input from /dev/null; standard output is kept when `keep_output`, else
// discarded (as a terminal-less user would); standard error passes through.
Measured run_measured(const std::vector<std::string>& argv, const fs::path& cwd, bool keep_output = false);

// The path of this benchmark's own executable, for measuring our side in a child process of its own.
std::string self_executable();

double median(std::vector<double> values);

}  // namespace vx::bench
