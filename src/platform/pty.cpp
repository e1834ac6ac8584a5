#include "platform/pty.h"

#include "platform/os_error.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

extern char** environ;

namespace vx::platform {

namespace {

Error last_os_error() { return error(os_error_text(errno)); }


std::string_view env_value(const std::vector<std::string>& env, std::string_view name) {
    for (const auto& entry : env) {
        if (entry.size() > name.size() && entry.compare(0, name.size(), name) == 0 && entry[name.size()] == '=')
            return std::string_view(entry).substr(name.size() + 1);
    }
    return {};
}

void set_env(std::vector<std::string>& env, std::string_view name, std::string_view value) {
    std::string entry = std::string(name) + "=" + std::string(value);
    for (auto& e : env) {
        if (e.size() > name.size() && e.compare(0, name.size(), name) == 0 && e[name.size()] == '=') {
            e = std::move(entry);
            return;
        }
    }
    env.push_back(std::move(entry));
}

bool names_utf8(std::string_view locale) {
    std::string lower;
    for (char c : locale) lower.push_back(static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c));
    return lower.find("utf-8") != std::string::npos || lower.find("utf8") != std::string::npos;
}

// The program's path: as given when it holds a slash, else the first executable file of that name in PATH.
std::optional<std::string> find_program(const std::string& program, const std::vector<std::string>& env) {
    if (program.empty()) return std::nullopt;
    if (program.find('/') != std::string::npos) return program;
    std::string_view path = env_value(env, "PATH");
    if (path.empty()) path = "/usr/local/bin:/usr/bin:/bin";
    while (true) {
        const auto colon = path.find(':');
        std::string dir(path.substr(0, colon));
        if (dir.empty()) dir = ".";
        const std::string candidate = dir + "/" + program;
        struct stat st {};
        if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(candidate.c_str(), X_OK) == 0)
            return candidate;
        if (colon == std::string_view::npos) break;
        path.remove_prefix(colon + 1);
    }
    return std::nullopt;
}

int status_code(int status) {
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return 0;
}

}  // namespace

std::vector<std::string> pty_environment() {
    std::vector<std::string> env;
    for (char** e = environ; e && *e; ++e) env.emplace_back(*e);
    set_env(env, "TERM", "xterm-256color");
    // The locale that decides the character set: LC_ALL, else LC_CTYPE, else LANG.
    std::string_view ctype = env_value(env, "LC_ALL");
    if (ctype.empty()) ctype = env_value(env, "LC_CTYPE");
    if (ctype.empty()) ctype = env_value(env, "LANG");
    if (!names_utf8(ctype)) set_env(env, "LANG", "C.UTF-8");
    return env;
}

Result<std::unique_ptr<PtyProcess>> PtyProcess::spawn(const PtyCommand& command, PtySize size) {
    std::vector<std::string> env = command.env.empty() ? pty_environment() : command.env;
    const auto program = find_program(command.program, env);
    if (!program) return error(os_error_text(ENOENT));

    std::string cwd;
    if (command.cwd && is_directory(*command.cwd)) {
        cwd = *command.cwd;
    } else if (const std::string home(env_value(env, "HOME")); is_directory(home)) {
        cwd = home;
    }

    UniqueFd master(::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC));
    if (!master) return last_os_error();
    if (::grantpt(master.get()) != 0 || ::unlockpt(master.get()) != 0) return last_os_error();
    char slave_name[128];
    if (::ptsname_r(master.get(), slave_name, sizeof slave_name) != 0) return last_os_error();
    UniqueFd slave(::open(slave_name, O_RDWR | O_NOCTTY | O_CLOEXEC));
    if (!slave) return last_os_error();
    const winsize ws{size.rows, size.cols, 0, 0};
    if (::ioctl(slave.get(), TIOCSWINSZ, &ws) != 0) return last_os_error();

    // Reports a failed exec back to us; closed by a successful one.
    int pipe_fds[2];
    if (::pipe2(pipe_fds, O_CLOEXEC) != 0) return last_os_error();
    UniqueFd report_read(pipe_fds[0]), report_write(pipe_fds[1]);

    // Everything the child needs is made before fork: after it, only async-signal-safe calls.
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program->c_str()));
    for (const auto& a : command.args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);

    const pid_t pid = ::fork();
    if (pid < 0) return last_os_error();
    if (pid == 0) {
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        struct sigaction dfl {};
        dfl.sa_handler = SIG_DFL;
        for (int sig = 1; sig < NSIG; ++sig) sigaction(sig, &dfl, nullptr);
        const int fd = slave.get();
        if (::setsid() < 0 || ::ioctl(fd, TIOCSCTTY, 0) < 0 || ::dup2(fd, 0) < 0 || ::dup2(fd, 1) < 0 ||
            ::dup2(fd, 2) < 0) {
            const int e = errno;
            (void)!::write(report_write.get(), &e, sizeof e);
            ::_exit(127);
        }
        // Descriptors another thread opened without close-on-exec must not reach the shell either.
        ::syscall(SYS_close_range, 3u, ~0u, 4u /* CLOSE_RANGE_CLOEXEC */);
        if (!cwd.empty()) (void)!::chdir(cwd.c_str());
        ::execve(argv[0], argv.data(), envp.data());
        const int e = errno;
        (void)!::write(report_write.get(), &e, sizeof e);
        ::_exit(127);
    }

    slave = UniqueFd();
    report_write = UniqueFd();
    int child_errno = 0;
    ssize_t n;
    do {
        n = ::read(report_read.get(), &child_errno, sizeof child_errno);
    } while (n < 0 && errno == EINTR);
    if (n == static_cast<ssize_t>(sizeof child_errno)) {
        int status;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
        return error(os_error_text(child_errno));
    }

    ::fcntl(master.get(), F_SETFL, ::fcntl(master.get(), F_GETFL) | O_NONBLOCK);
    UniqueFd pidfd(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)));
    return std::unique_ptr<PtyProcess>(new PtyProcess(std::move(master), pid, std::move(pidfd)));
}

PtyProcess::~PtyProcess() {
    std::lock_guard lock(mutex_);
    if (reaped_) return;
    ::kill(-pid_, SIGKILL);
    ::kill(pid_, SIGKILL);
    int status;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {}
}

Status PtyProcess::resize(PtySize size) {
    const winsize ws{size.rows, size.cols, 0, 0};
    if (::ioctl(master_.get(), TIOCSWINSZ, &ws) != 0) return last_os_error();
    return {};
}

void PtyProcess::signal_group(int signal) {
    std::lock_guard lock(mutex_);
    if (reaped_) return;
    ::kill(-pid_, signal);
    ::kill(pid_, signal);  // in case the child left its group
}

int PtyProcess::reap(int options, bool& done) {
    int status = 0;
    pid_t r;
    do {
        r = ::waitpid(pid_, &status, options);
    } while (r < 0 && errno == EINTR);
    if (r == 0) {
        done = false;
        return 0;
    }
    done = true;
    reaped_ = true;
    status_ = r < 0 ? 0 : status_code(status);  // ECHILD: somebody else reaped it; the status is unknown
    return status_;
}

int PtyProcess::wait() {
    // Wait without reaping, so the lock is not held while blocked and the pid cannot be reused meanwhile.
    siginfo_t info{};
    while (::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOWAIT) < 0 && errno == EINTR) {}
    std::lock_guard lock(mutex_);
    if (reaped_) return status_;
    bool done = false;
    return reap(0, done);
}

std::optional<int> PtyProcess::try_wait() {
    std::lock_guard lock(mutex_);
    if (reaped_) return status_;
    bool done = false;
    const int code = reap(WNOHANG, done);
    if (!done) return std::nullopt;
    return code;
}

}  // namespace vx::platform
