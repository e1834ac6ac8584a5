// Steps run in a forked child, for what a test cannot do to its own process: drop to an unprivileged user, or
// limit the size of the files it writes.
#pragma once

#include <grp.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

namespace vx::test {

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

// A process id that names no process: that of a child that has ended and been reaped.
inline pid_t ended_process_id() {
    const pid_t pid = ::fork();
    if (pid == 0) ::_exit(0);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return pid;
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
