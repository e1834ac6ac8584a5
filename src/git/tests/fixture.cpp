/*
 * Gives the git tests temporary directories, repositories and a git program that sees none of the
 * user's settings. isolate_git runs once before the first command or directory and points both the
 * git program and the linked library at the same private configuration. Commands run with a fixed
 * identity and fixed dates; Repo::commit moves the date on by a minute each time, so histories
 * come out the same on every run. Failed commands are reported as test failures, except through
 * git_rc.
 */
#include "fixture.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <random>
#include <sstream>

#include "git/handles.h"
#include "git/process.h"

namespace vx::git::testing {

namespace {

// Made on first use and then shared by the whole process. The random suffix keeps test programs
// that run side by side out of each other's directories.
fs::path base_dir() {
    static const fs::path base = [] {
        const char* root = std::getenv("VX_TEST_TMP");
        fs::path parent = root ? fs::path(root) : fs::temp_directory_path();
        std::random_device rd;
        fs::path p = parent / ("vx-git-tests-" + std::to_string(rd()));
        fs::create_directories(p);
        return p;
    }();
    return base;
}

std::vector<std::pair<std::string, std::string>> git_env() {
    return {{"GIT_AUTHOR_NAME", "Test Author"},          {"GIT_AUTHOR_EMAIL", "author@example.com"},
            {"GIT_COMMITTER_NAME", "Test Author"},       {"GIT_COMMITTER_EMAIL", "author@example.com"},
            {"GIT_AUTHOR_DATE", "2024-03-01T12:00:00Z"}, {"GIT_COMMITTER_DATE", "2024-03-01T12:00:00Z"}};
}

}  // namespace

// The git program finds its configuration through the environment, the library through its search
// paths, so both are set. Nothing inside the block may call git() or create a TempDir: they come
// back to this function, and call_once would wait for itself.
void isolate_git() {
    static std::once_flag once;
    std::call_once(once, [] {
        const fs::path home = base_dir() / "home";
        const fs::path xdg = base_dir() / "config";
        const fs::path system = base_dir() / "system";
        fs::create_directories(home);
        fs::create_directories(xdg / "git");
        fs::create_directories(system);
        // Tests name the first branch main and compare file bytes, so neither the branch name nor
        // line ends may depend on the machine.
        write_file(home / ".gitconfig", "[init]\n\tdefaultBranch = main\n[core]\n\tautocrlf = false\n");
        setenv("HOME", home.c_str(), 1);
        setenv("XDG_CONFIG_HOME", xdg.c_str(), 1);
        setenv("GIT_CONFIG_NOSYSTEM", "1", 1);
        // Any of these, inherited from the calling shell, would send the commands to another
        // repository, index or configuration.
        for (const char* v : {"GIT_DIR", "GIT_WORK_TREE", "GIT_INDEX_FILE", "GIT_CONFIG_GLOBAL", "GIT_CONFIG"})
            unsetenv(v);
        // The search paths are settings of the initialised library, so this has to come before
        // them.
        ensure_library();
        git_libgit2_opts(GIT_OPT_SET_SEARCH_PATH, GIT_CONFIG_LEVEL_SYSTEM, system.c_str());
        // The library expects the directory that holds the config file itself, while git adds
        // "git" to XDG_CONFIG_HOME on its own.
        git_libgit2_opts(GIT_OPT_SET_SEARCH_PATH, GIT_CONFIG_LEVEL_XDG, (xdg / "git").c_str());
        git_libgit2_opts(GIT_OPT_SET_SEARCH_PATH, GIT_CONFIG_LEVEL_GLOBAL, home.c_str());
    });
}

// A failure is recorded but does not stop the test. If git cannot start, the result is empty;
// after a bad exit code the output is still returned.
std::string git(const fs::path& dir, const std::vector<std::string>& args) {
    isolate_git();
    ProcessRequest request{{"git"}, dir.string(), git_env()};
    request.argv.insert(request.argv.end(), args.begin(), args.end());
    auto r = run_process(request);
    if (!r) {
        ADD_FAILURE() << "git could not start: " << r.error();
        return {};
    }
    if (r->exit_code != 0) {
        std::string line;
        for (const auto& a : args) line += " " + a;
        ADD_FAILURE() << "git" << line << " failed (" << r->exit_code << "): " << r->err;
    }
    return r->out;
}

std::string git_dated(const fs::path& dir, const std::vector<std::string>& args, const std::string& date) {
    isolate_git();
    auto env = git_env();
    // The list now names both dates twice, first with the fixed value from git_env. The given date
    // takes effect only as long as run_process lets the later entry win, so keep these at the end.
    env.push_back({"GIT_AUTHOR_DATE", date});
    env.push_back({"GIT_COMMITTER_DATE", date});
    ProcessRequest request{{"git"}, dir.string(), env};
    request.argv.insert(request.argv.end(), args.begin(), args.end());
    auto r = run_process(request);
    if (!r || r->exit_code != 0) ADD_FAILURE() << "git failed: " << (r ? r->err : r.error());
    return r ? r->out : std::string();
}

// For commands that are allowed to fail: it returns the exit code and records nothing, with -1
// when git could not start.
int git_rc(const fs::path& dir, const std::vector<std::string>& args) {
    isolate_git();
    ProcessRequest request{{"git"}, dir.string(), git_env()};
    request.argv.insert(request.argv.end(), args.begin(), args.end());
    auto r = run_process(request);
    return r ? r->exit_code : -1;
}

void write_file(const fs::path& file, const std::string& content) {
    // A bare file name has an empty parent path, for which there is no directory to create.
    if (file.has_parent_path()) fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary | std::ios::trunc) << content;
}

// A file that is missing or cannot be opened reads as an empty string.
std::string read_file(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

TempDir::TempDir() {
    isolate_git();
    static int counter = 0;
    path_ = base_dir() / ("t" + std::to_string(++counter));
    // Clears anything left under this name, so a test starts with an empty directory.
    fs::remove_all(path_);
    fs::create_directories(path_);
    // Canonical, so paths the library reports compare equal to ours.
    path_ = fs::canonical(path_);
}

TempDir::~TempDir() {
    std::error_code ec;
    // The overload with an error code does not throw on a failed removal, which would end the
    // program from within a destructor.
    fs::remove_all(path_, ec);
}

Repo::Repo() { git({"init", "-q"}); }

// Writes and stages the given files, then commits the whole index, so changes staged earlier go in
// too. With an empty list it commits just those, or makes an empty commit if there are none.
// Returns the new full id.
std::string Repo::commit(const std::vector<std::pair<std::string, std::string>>& files, const std::string& message) {
    for (const auto& [rel, content] : files) {
        write(rel, content);
        git({"add", "--", rel});
    }
    git_dated(dir(), {"commit", "-q", "--allow-empty", "-m", message}, next_date());
    return head();
}

std::string Repo::next_date() {
    const int m = minutes_++;
    char buf[40];
    // m = 75 gives 10 + 1 = 11 hours and 15 minutes, "11:15". The hour stays valid up to m = 839,
    // which is 23:59.
    std::snprintf(buf, sizeof buf, "2024-03-01T%02d:%02d:00Z", 10 + m / 60, m % 60);
    return buf;
}

std::string Repo::head() const {
    // rev-parse ends its output with a newline, which would spoil comparisons with ids from the
    // library.
    std::string id = git({"rev-parse", "HEAD"});
    while (!id.empty() && (id.back() == '\n' || id.back() == '\r')) id.pop_back();
    return id;
}

// Turns a record into one line, such as "a.txt added staged +1 -0", with " from " and the old path
// added when there is one.
std::vector<std::string> describe(const std::vector<FileStatus>& records) {
    std::vector<std::string> out;
    for (const auto& r : records) {
        out.push_back(r.path + " " + r.status + (r.staged ? " staged" : " unstaged") + " +" +
                      std::to_string(r.additions) + " -" + std::to_string(r.deletions) +
                      (r.old_path ? " from " + *r.old_path : ""));
    }
    return out;
}

}  // namespace vx::git::testing
