// Small real fixtures for the project-service tests: temp folders, files, and a child process that runs a
// step as an unprivileged user or under a file-size limit.
#pragma once

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>

namespace vx::test {

class TempDir {
public:
    // `shared`: reachable by other users (for the steps run as "nobody").
    explicit TempDir(bool shared = false) {
        const char* base = shared ? nullptr : std::getenv("VX_TEST_TMP");
        std::string pattern = std::string(base ? base : "/tmp") + "/vx-project-XXXXXX";
        if (!::mkdtemp(pattern.data())) std::abort();
        path_ = std::filesystem::canonical(pattern).string();
        if (shared) ::chmod(path_.c_str(), 0777);
    }
    ~TempDir() {
        // Undo any permission a test took away, so that everything can be removed.
        std::error_code ec;
        for (auto it = std::filesystem::recursive_directory_iterator(path_, ec);
             it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
            if (!it->is_symlink()) ::chmod(it->path().c_str(), 0777);
        }
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    std::string operator/(const std::string& rel) const { return path_ + "/" + rel; }

private:
    std::string path_;
};

// A fresh temp folder whose "data" subfolder is the per-user data folder (XDG_DATA_HOME) while this
// object lives; the variable's earlier value comes back afterwards.
class TempDataHome {
public:
    TempDataHome() {
        if (const char* old = std::getenv("XDG_DATA_HOME")) saved_ = old;
        ::setenv("XDG_DATA_HOME", (dir_.path() + "/data").c_str(), 1);
    }
    ~TempDataHome() {
        if (saved_) ::setenv("XDG_DATA_HOME", saved_->c_str(), 1);
        else ::unsetenv("XDG_DATA_HOME");
    }
    const std::string& path() const { return dir_.path(); }

private:
    TempDir dir_;
    std::optional<std::string> saved_;
};

inline void write_file(const std::string& path, const std::string& content) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << content;
}

inline std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline bool exists_no_follow(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

// Runs `step` in a forked child and answers the text it produced. `prepare` runs in the child first (drop
// privileges, set limits). The child never returns into the test framework.
inline std::string in_child(const std::function<void()>& prepare, const std::function<std::string()>& step) {
    int fds[2];
    if (::pipe(fds) != 0) return "pipe failed";
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        prepare();
        const std::string out = step();
        ssize_t ignored = ::write(fds[1], out.data(), out.size());
        (void)ignored;
        ::_exit(0);
    }
    ::close(fds[1]);
    std::string out;
    char buf[4096];
    ssize_t n;
    while ((n = ::read(fds[0], buf, sizeof buf)) > 0) out.append(buf, static_cast<std::size_t>(n));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return out;
}

// As the unprivileged user 65534, for which permission bits count.
inline std::string as_nobody(const std::function<std::string()>& step) {
    return in_child(
        [] {
            ::setgroups(0, nullptr);
            if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(1);
        },
        step);
}

// With files limited to `bytes`: a longer write fails with EFBIG half-way, like a full disk.
inline std::string with_file_size_limit(rlim_t bytes, const std::function<std::string()>& step) {
    return in_child(
        [bytes] {
            ::signal(SIGXFSZ, SIG_IGN);
            rlimit limit{bytes, bytes};
            ::setrlimit(RLIMIT_FSIZE, &limit);
        },
        step);
}

}  // namespace vx::test
