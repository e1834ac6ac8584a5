// What the terminal service answers and emits.
#pragma once

#include <cstdint>
#include <string>

#include "lib/record.h"

namespace vx::terminal {

struct TerminalInfo {
    std::string id;     // 36 lower-case characters, a random version-4 UUID
    std::string title;  // "终端 " + the id's first six characters
};

// Payload of "terminal-output": one chunk of output as text.
struct TerminalOutput {
    std::string id;
    std::string data;
};

// Payload of "terminal-exit": the shell's exit status (128 + the signal when a signal ended it).
struct TerminalExit {
    std::string id;
    std::int32_t code = 0;
};

inline constexpr const char* kOutputEvent = "terminal-output";
inline constexpr const char* kExitEvent = "terminal-exit";

}  // namespace vx::terminal

template <>
struct vx::Record<vx::terminal::TerminalInfo> {
    static constexpr std::string_view name = "TerminalInfo";
    static constexpr auto fields =
        std::make_tuple(field("id", &terminal::TerminalInfo::id), field("title", &terminal::TerminalInfo::title));
};
template <>
struct vx::Record<vx::terminal::TerminalOutput> {
    static constexpr std::string_view name = "TerminalOutput";
    static constexpr auto fields =
        std::make_tuple(field("id", &terminal::TerminalOutput::id), field("data", &terminal::TerminalOutput::data));
};
template <>
struct vx::Record<vx::terminal::TerminalExit> {
    static constexpr std::string_view name = "TerminalExit";
    static constexpr auto fields =
        std::make_tuple(field("id", &terminal::TerminalExit::id), field("code", &terminal::TerminalExit::code));
};
