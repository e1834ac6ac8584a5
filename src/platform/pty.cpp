/*
 * Starts a program on a new pseudo terminal and can resize it afterwards. The slave end becomes
 * the child's three standard streams and its controlling terminal, while the master stays with the
 * PtyProcess. When a step of spawn fails, the UniqueFd owners close what was opened before it.
 */
#include "platform/pty.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/os_error.h"

namespace vx::platform {

namespace {

Error last_os_error() { return error(os_error_text(errno)); }

}  // namespace

std::vector<std::string> pty_environment() { return child_environment("xterm-256color"); }

Result<std::unique_ptr<PtyProcess>> PtyProcess::spawn(const PtyCommand& command, PtySize size) {
    ChildSpec spec{command.program, command.args, {}, command.env.empty() ? pty_environment() : command.env};
    // A cwd that is no folder is passed over, not reported. HOME is then looked up in the child's
    // environment, which command.env may have set differently from ours.
    if (command.cwd && is_directory(*command.cwd)) {
        spec.cwd = *command.cwd;
    } else if (const std::string home(environment_value(spec.env, "HOME")); is_directory(home)) {
        spec.cwd = home;
    }

    UniqueFd master(::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC));
    if (!master) return last_os_error();
    if (::grantpt(master.get()) != 0 || ::unlockpt(master.get()) != 0) return last_os_error();
    char slave_name[128];
    if (::ptsname_r(master.get(), slave_name, sizeof slave_name) != 0) return last_os_error();
    UniqueFd slave(::open(slave_name, O_RDWR | O_NOCTTY | O_CLOEXEC));
    if (!slave) return last_os_error();
    const winsize ws{size.rows, size.cols, 0, 0};
    // Set before the child starts, so the program finds the requested size at its first query.
    if (::ioctl(slave.get(), TIOCSWINSZ, &ws) != 0) return last_os_error();

    spec.stdin_fd = spec.stdout_fd = spec.stderr_fd = slave.get();
    spec.controlling_terminal = true;
    auto child = ChildGroup::spawn(spec);
    if (!child) return std::move(child).take_error();
    ::fcntl(master.get(), F_SETFL, ::fcntl(master.get(), F_GETFL) | O_NONBLOCK);
    // Our copy of the slave closes on return; held open, it would keep the master from seeing a
    // hangup.
    return std::unique_ptr<PtyProcess>(new PtyProcess(std::move(master), std::move(child.value())));
}

Status PtyProcess::resize(PtySize size) {
    const winsize ws{size.rows, size.cols, 0, 0};
    if (::ioctl(master_.get(), TIOCSWINSZ, &ws) != 0) return last_os_error();
    return {};
}

}  // namespace vx::platform
