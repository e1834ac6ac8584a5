/*
 * Starts a program with posix_spawnp, drains its two output pipes in one poll loop and then
 * collects its exit status. The pipes sit in Fd objects that close themselves on every return,
 * early failures included. The order in run_process matters: this process drops its write ends
 * after the spawn and before reading, and it waits for the program only once reading is over.
 */
#include "git/process.h"

#include "platform/os_error.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <map>

extern char** environ;

namespace vx::git {

namespace {

class Fd {
public:
    Fd() = default;
    explicit Fd(int fd) : fd_(fd) {}
    Fd(const Fd&) = delete;
    Fd& operator=(Fd&& o) noexcept {
        reset(o.fd_);
        o.fd_ = -1;
        return *this;
    }
    ~Fd() { reset(); }
    int get() const { return fd_; }
    // Takes over the descriptor given and closes the one held before; called without an argument
    // it only closes.
    void reset(int fd = -1) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = fd;
    }

private:
    int fd_ = -1;
};

struct Pipe {
    Fd read, write;
};

int make_pipe(Pipe& p) {
    int fds[2];
    // Close-on-exec keeps these descriptors out of the started program, which gets only the copies
    // dup2 makes. A stray write end left open in some program would keep the reader from seeing
    // the end of the stream.
    if (::pipe2(fds, O_CLOEXEC) != 0) return errno;
    p.read.reset(fds[0]);
    p.write.reset(fds[1]);
    return 0;
}

class SpawnActions {
public:
    SpawnActions() { posix_spawn_file_actions_init(&actions_); }
    ~SpawnActions() { posix_spawn_file_actions_destroy(&actions_); }
    posix_spawn_file_actions_t* get() { return &actions_; }

private:
    posix_spawn_file_actions_t actions_;
};

class SpawnAttr {
public:
    SpawnAttr() { posix_spawnattr_init(&attr_); }
    ~SpawnAttr() { posix_spawnattr_destroy(&attr_); }
    posix_spawnattr_t* get() { return &attr_; }

private:
    posix_spawnattr_t attr_;
};

std::vector<std::string> environment_with(const std::vector<std::pair<std::string, std::string>>& overrides) {
    std::map<std::string, std::string> vars;
    for (char** e = environ; e && *e; ++e) {
        std::string_view entry(*e);
        // Splits at the first equals sign, so "A=b=c" gives the name A and the value "b=c".
        const auto eq = entry.find('=');
        if (eq == std::string_view::npos) continue;
        vars[std::string(entry.substr(0, eq))] = std::string(entry.substr(eq + 1));
    }
    // Applied after the inherited variables, so an override replaces the value instead of adding a
    // second entry of that name.
    for (const auto& [k, v] : overrides) vars[k] = v;
    std::vector<std::string> out;
    for (const auto& [k, v] : vars) out.push_back(k + "=" + v);
    return out;
}

// The pointers lead into the strings themselves, so `texts` must outlive the result and stay
// unchanged. The null at the end is how the spawn call finds the end of the list.
std::vector<char*> pointers(std::vector<std::string>& texts) {
    std::vector<char*> out;
    for (auto& s : texts) out.push_back(s.data());
    out.push_back(nullptr);
    return out;
}

}  // namespace

Result<ProcessOutput> run_process(const ProcessRequest& request) {
    Pipe out_pipe, err_pipe;
    if (int e = make_pipe(out_pipe)) return error(os_error_text(e));
    if (int e = make_pipe(err_pipe)) return error(os_error_text(e));

    SpawnActions actions;
    posix_spawn_file_actions_addopen(actions.get(), STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(actions.get(), out_pipe.write.get(), STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(actions.get(), err_pipe.write.get(), STDERR_FILENO);
    // Changes the folder in the child alone; this process keeps its own.
    if (!request.cwd.empty()) posix_spawn_file_actions_addchdir_np(actions.get(), request.cwd.c_str());
    SpawnAttr attr;
    // A new session has no controlling terminal, so nothing the program starts can prompt on one.
    posix_spawnattr_setflags(attr.get(), POSIX_SPAWN_SETSID);

    std::vector<std::string> args = request.argv;
    std::vector<std::string> env = environment_with(request.env);
    auto argv = pointers(args);
    auto envp = pointers(env);
    pid_t pid = -1;
    if (int e = posix_spawnp(&pid, argv[0], actions.get(), attr.get(), argv.data(), envp.data())) {
        return error(os_error_text(e));
    }
    // While this process held a write end, its reads would never reach the end of the stream and
    // the loop below would not finish.
    out_pipe.write.reset();
    err_pipe.write.reset();

    ProcessOutput result;
    pollfd fds[2] = {{out_pipe.read.get(), POLLIN, 0}, {err_pipe.read.get(), POLLIN, 0}};
    std::string* sinks[2] = {&result.out, &result.err};
    int open_streams = 2;
    char buf[65536];
    while (open_streams > 0) {
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        for (int i = 0; i < 2; ++i) {
            // A hang-up is handled by reading too, since data may still be waiting in the pipe; a
            // read of zero bytes then marks the end.
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            ssize_t n = ::read(fds[i].fd, buf, sizeof buf);
            if (n > 0) {
                sinks[i]->append(buf, static_cast<std::size_t>(n));
            } else if (n == 0 || errno != EINTR) {
                // poll passes over negative descriptors, so a finished stream no longer wakes the
                // loop. The descriptor itself is closed later by its Fd.
                fds[i].fd = -1;
                --open_streams;
            }
        }
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

}  // namespace vx::git
