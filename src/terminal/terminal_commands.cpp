#include "terminal/terminal_commands.h"

#include <pwd.h>
#include <sys/random.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <thread>

#include "lib/json_writer.h"
#include "platform/os_error.h"
#include "terminal/terminal_session.h"

namespace vx::terminal {

namespace {

Error not_found(const std::string& id) { return error("终端 " + id + " 不存在"); }

// Runs `f` under the registry's lock. A broken lock answers the lock-failure text; a failure escaping
// `f` breaks the lock for good, as the commands could no longer trust what it guards.
template <class F>
auto with_registry(TerminalManager& state, F&& f) -> decltype(f()) {
    std::lock_guard lock(state.mutex);
    if (state.poisoned) return error(kLockFailure);
    try {
        return f();
    } catch (...) {
        state.poisoned = true;
        throw;
    }
}

Result<std::string> new_uuid() {
    unsigned char b[16];
    std::size_t got = 0;
    while (got < sizeof b) {
        const ssize_t n = ::getrandom(b + got, sizeof b - got, 0);
        if (n < 0) {
            if (errno == EINTR) continue;
            return error(os_error_text(errno));
        }
        got += static_cast<std::size_t>(n);
    }
    b[6] = static_cast<unsigned char>((b[6] & 0x0F) | 0x40);  // version 4
    b[8] = static_cast<unsigned char>((b[8] & 0x3F) | 0x80);  // variant 10
    static constexpr char hex[] = "0123456789abcdef";
    std::string id;
    for (int i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) id.push_back('-');
        id.push_back(hex[b[i] >> 4]);
        id.push_back(hex[b[i] & 0xF]);
    }
    return id;
}

// The terminal's own thread: output to events until the end, then the exit event and the removal.
void read_until_end(std::shared_ptr<Terminal> terminal, std::shared_ptr<TerminalManager> state, EventSink& events) {
    const int code = terminal->run(events);
    try {
        events.emit(kExitEvent, write_json_compact(TerminalExit{terminal->id(), code}));
    } catch (...) {}
    std::shared_ptr<TerminalSession> removed;  // destroyed after the lock is released
    {
        std::lock_guard lock(state->mutex);
        if (state->poisoned) return;
        auto it = state->sessions.find(terminal->id());
        if (it != state->sessions.end() && it->second->terminal == terminal) {
            removed = std::move(it->second);
            state->sessions.erase(it);
        }
    }
}

}  // namespace

std::string user_shell() {
    if (const char* shell = std::getenv("SHELL"); shell && *shell) return shell;
    passwd pw{};
    passwd* found = nullptr;
    char buf[4096];
    if (::getpwuid_r(::getuid(), &pw, buf, sizeof buf, &found) == 0 && found && found->pw_shell && *found->pw_shell)
        return found->pw_shell;
    return "/bin/bash";
}

platform::PtyCommand shell_command(const std::optional<std::string>& shell) {
    if (shell == "cmd") return {"/bin/sh", {}, std::nullopt, {}};
    if (shell == "wsl") return {user_shell(), {"-l"}, std::nullopt, {}};
    if (shell == "gitbash") return {"bash", {"--login", "-i"}, std::nullopt, {}};
    return {user_shell(), {}, std::nullopt, {}};
}

Result<TerminalInfo> create_terminal(EventSink& events, const std::shared_ptr<TerminalManager>& state,
                                     const std::optional<std::string>& cwd, const std::optional<std::string>& shell) {
    platform::PtyCommand command = shell_command(shell);
    command.cwd = cwd;
    auto pty = platform::PtyProcess::spawn(command, platform::PtySize{24, 80});
    if (!pty) return std::move(pty).take_error();
    auto id = new_uuid();
    if (!id) return std::move(id).take_error();
    auto terminal = Terminal::make(id.value(), std::move(pty.value()));
    if (!terminal) return std::move(terminal).take_error();
    TerminalInfo info{id.value(), "终端 " + id.value().substr(0, 6)};

    // Until it is registered, dropping `terminal` kills and reaps the shell: a failure leaves nothing behind.
    auto registered = with_registry(*state, [&]() -> Status {
        state->sessions[info.id] = std::make_shared<TerminalSession>(terminal.value());
        return {};
    });
    if (!registered) return std::move(registered).take_error();

    try {
        std::thread(read_until_end, terminal.value(), state, std::ref(events)).detach();
    } catch (const std::system_error& e) {
        // Without its thread nobody would read the terminal or reap its shell: take it back out.
        std::shared_ptr<TerminalSession> removed;
        {
            std::lock_guard lock(state->mutex);
            auto it = state->sessions.find(info.id);
            if (it != state->sessions.end()) {
                removed = std::move(it->second);
                state->sessions.erase(it);
            }
        }
        return error(std::string("无法启动终端读取线程: ") + e.what());
    }
    return info;
}

Status write_terminal(TerminalManager& state, const std::string& id, const std::string& data) {
    std::shared_ptr<Terminal> terminal;
    auto found = with_registry(state, [&]() -> Status {
        auto it = state.sessions.find(id);
        if (it == state.sessions.end()) return not_found(id);
        terminal = it->second->terminal;
        return {};
    });
    if (!found) return found;
    return terminal->write(data);  // the registry is free again while the input is handed on
}

Status resize_terminal(TerminalManager& state, const std::string& id, std::uint16_t cols, std::uint16_t rows) {
    return with_registry(state, [&]() -> Status {
        auto it = state.sessions.find(id);
        if (it == state.sessions.end()) return not_found(id);
        return it->second->terminal->resize(platform::PtySize{rows, cols});
    });
}

Status close_terminal(TerminalManager& state, const std::string& id) {
    return with_registry(state, [&]() -> Status {
        state.sessions.erase(id);  // hangs the shell up; its thread then reaps it and says it exited
        return {};
    });
}

Result<std::vector<std::string>> list_terminals(TerminalManager& state) {
    return with_registry(state, [&]() -> Result<std::vector<std::string>> {
        std::vector<std::string> ids;
        ids.reserve(state.sessions.size());
        for (const auto& [id, session] : state.sessions) ids.push_back(id);
        return ids;
    });
}

}  // namespace vx::terminal
