/*
 * Starts a program in a session of its own and then signals, polls and reaps it. ChildGroup::spawn
 * finds the program, forks, and learns through a pipe whether the exec succeeded before it hands
 * out an object. From then on mutex_ guards reaped_ and status_: once the child is reaped its pid
 * may be given to another process, so signalling and reaping first check reaped_ under the lock.
 * Destroying the object kills the group and reaps the child if nothing has done so yet.
 */
#include "platform/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "platform/os_error.h"

extern char** environ;

namespace vx::platform {

namespace {

void set_env(std::vector<std::string>& env, std::string_view name, std::string_view value) {
    std::string entry = std::string(name) + "=" + std::string(value);
    for (auto& e : env) {
        // The '=' must follow the name directly, so TERM does not match an entry such as
        // TERMINFO=/x.
        if (e.size() > name.size() && e.compare(0, name.size(), name) == 0 && e[name.size()] == '=') {
            e = std::move(entry);
            return;
        }
    }
    env.push_back(std::move(entry));
}

// Both usual spellings count, in either case: en_US.UTF-8 and C.utf8 each match. Only ASCII
// letters are lowered, so the result does not depend on the process locale.
bool names_utf8(std::string_view locale) {
    std::string lower;
    for (char c : locale) lower.push_back(static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c));
    return lower.find("utf-8") != std::string::npos || lower.find("utf8") != std::string::npos;
}

// The program's path: as given when it holds a slash, else the first executable file of that name in PATH.
std::optional<std::string> find_program(const std::string& program, const std::vector<std::string>& env) {
    if (program.empty()) return std::nullopt;
    // A path with a slash is not checked here; if it cannot run, execve fails in the child and
    // spawn returns that error. A relative one is resolved after the chdir, so against spec.cwd.
    if (program.find('/') != std::string::npos) return program;
    // The search uses the PATH the child will get, not the one of this process.
    std::string_view path = environment_value(env, "PATH");
    if (path.empty()) path = "/usr/local/bin:/usr/bin:/bin";
    while (true) {
        const auto colon = path.find(':');
        std::string dir(path.substr(0, colon));
        // An empty element, as between the colons of /a::/b, means the current directory.
        if (dir.empty()) dir = ".";
        const std::string candidate = dir + "/" + program;
        struct stat st {};
        // Directories usually carry execute permission too, so access alone would accept one that
        // has the program's name.
        if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(candidate.c_str(), X_OK) == 0)
            return candidate;
        if (colon == std::string_view::npos) break;
        path.remove_prefix(colon + 1);
    }
    return std::nullopt;
}

// Follows the shell convention: exit code 3 stays 3, and death by SIGKILL, signal 9, gives 137.
int status_code(int status) {
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return 0;
}

// dup2 onto itself keeps close-on-exec; the stream must survive the exec either way.
bool place_stream(int fd, int target) {
    if (fd == target) return ::fcntl(fd, F_SETFD, 0) == 0;
    return ::dup2(fd, target) >= 0;
}

}  // namespace

// The view points into env, so it is valid only until that entry changes or the vector grows. A
// missing variable and an empty one both give an empty view.
std::string_view environment_value(const std::vector<std::string>& env, std::string_view name) {
    for (const auto& entry : env) {
        if (entry.size() > name.size() && entry.compare(0, name.size(), name) == 0 && entry[name.size()] == '=')
            return std::string_view(entry).substr(name.size() + 1);
    }
    return {};
}

std::vector<std::string> child_environment(std::string_view term) {
    std::vector<std::string> env;
    for (char** e = environ; e && *e; ++e) env.emplace_back(*e);
    set_env(env, "TERM", term);
    // The locale that decides the character set: LC_ALL, else LC_CTYPE, else LANG.
    std::string_view ctype = environment_value(env, "LC_ALL");
    if (ctype.empty()) ctype = environment_value(env, "LC_CTYPE");
    if (ctype.empty()) ctype = environment_value(env, "LANG");
    // ctype may point into env, which set_env can reallocate, so it must not be read after this
    // call.
    if (!names_utf8(ctype)) set_env(env, "LANG", "C.UTF-8");
    return env;
}

// Blocks until the child has either executed the program or failed, so a bad directory or an
// unrunnable file comes back as an error here. The descriptors in spec stay open in this process
// and remain the caller's to close.
Result<std::unique_ptr<ChildGroup>> ChildGroup::spawn(const ChildSpec& spec) {
    const auto program = find_program(spec.program, spec.env);
    if (!program) return error(os_error_text(ENOENT));

    // Reports a failed step in the child back to us; closed by a successful exec.
    int pipe_fds[2];
    if (::pipe2(pipe_fds, O_CLOEXEC) != 0) return error(os_error_text(errno));
    UniqueFd report_read(pipe_fds[0]), report_write(pipe_fds[1]);

    // Everything the child needs is made before fork: after it, only async-signal-safe calls.
    std::vector<char*> argv;
    // These arrays only borrow the characters of program and spec, which must stay unchanged until
    // the exec. The resolved path also serves as argv[0].
    argv.push_back(const_cast<char*>(program->c_str()));
    for (const auto& a : spec.args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (const auto& e : spec.env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);

    const pid_t pid = ::fork();
    if (pid < 0) return error(os_error_text(errno));
    if (pid == 0) {
        const auto fail = [&] {
            // Saved first, because the write may change errno. _exit then skips the exit handlers
            // and stdio buffers copied from the parent, which would otherwise run or be flushed
            // twice.
            const int e = errno;
            (void)!::write(report_write.get(), &e, sizeof e);
            ::_exit(127);
        };
        // Blocked and ignored signals are inherited through exec, so both are reset or the program
        // could start deaf to some of them.
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        struct sigaction dfl {};
        dfl.sa_handler = SIG_DFL;
        for (int sig = 1; sig < NSIG; ++sig) sigaction(sig, &dfl, nullptr);
        // Makes the child leader of a new session and group, with the group id equal to its pid;
        // kill(-pid_) relies on that. It must come before TIOCSCTTY, which only a session leader
        // may use.
        if (::setsid() < 0) fail();
        if (spec.controlling_terminal && ::ioctl(spec.stdin_fd, TIOCSCTTY, 0) < 0) fail();
        if (!place_stream(spec.stdin_fd, 0) || !place_stream(spec.stdout_fd, 1) || !place_stream(spec.stderr_fd, 2))
            fail();
        // Descriptors another thread opened without close-on-exec must not reach the program either.
        ::syscall(SYS_close_range, 3u, ~0u, 4u /* CLOSE_RANGE_CLOEXEC */);
        if (!spec.cwd.empty() && ::chdir(spec.cwd.c_str()) != 0) fail();
        ::execve(argv[0], argv.data(), envp.data());
        fail();
    }

    // While this process held its own write end, the read below would never see end of file after
    // a successful exec.
    report_write = UniqueFd();
    int child_errno = 0;
    ssize_t n;
    do {
        n = ::read(report_read.get(), &child_errno, sizeof child_errno);
    } while (n < 0 && errno == EINTR);
    // A whole int means a step failed, for instance ENOENT from chdir; zero bytes mean the exec
    // closed the pipe. The failed child is reaped here, since no ChildGroup will exist to do it.
    if (n == static_cast<ssize_t>(sizeof child_errno)) {
        int status;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
        return error(os_error_text(child_errno));
    }
    UniqueFd pidfd(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)));
    return std::unique_ptr<ChildGroup>(new ChildGroup(pid, std::move(pidfd)));
}

ChildGroup::~ChildGroup() {
    std::lock_guard lock(mutex_);
    if (reaped_) return;
    ::kill(-pid_, SIGKILL);
    ::kill(pid_, SIGKILL);
    int status;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {}
}

void ChildGroup::signal_group(int signal) {
    std::lock_guard lock(mutex_);
    // Holding the lock across the check and both kills keeps another thread from reaping in
    // between and freeing the pid.
    if (reaped_) return;
    ::kill(-pid_, signal);
    ::kill(pid_, signal);  // in case the child left its group
}

// The caller holds mutex_ and has seen reaped_ false. done stays false only when WNOHANG finds the
// child still running.
int ChildGroup::reap(int options, bool& done) {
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

int ChildGroup::wait() {
    // Wait without reaping, so the lock is not held while blocked and the pid cannot be reused meanwhile.
    siginfo_t info{};
    while (::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOWAIT) < 0 && errno == EINTR) {}
    std::lock_guard lock(mutex_);
    // Another thread may have reaped between the wait above and this lock; its stored status is
    // then the answer.
    if (reaped_) return status_;
    bool done = false;
    // The child has already exited, so this collects it without blocking under the lock.
    return reap(0, done);
}

std::optional<int> ChildGroup::try_wait() {
    std::lock_guard lock(mutex_);
    if (reaped_) return status_;
    bool done = false;
    const int code = reap(WNOHANG, done);
    // A running child also yields code 0, so done, not the code, tells the two apart.
    if (!done) return std::nullopt;
    return code;
}

bool ChildGroup::has_exited() {
    std::lock_guard lock(mutex_);
    if (reaped_) return true;
    // Zeroed because waitid succeeds with WNOHANG even when nothing has exited; si_pid is then 0
    // and cannot equal pid_. WNOWAIT leaves the exit code for a later wait or try_wait.
    siginfo_t info{};
    int r;
    do {
        r = ::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT);
    } while (r < 0 && errno == EINTR);
    return r < 0 || info.si_pid == pid_;  // ECHILD: somebody else reaped it
}

}  // namespace vx::platform
