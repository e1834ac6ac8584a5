// Stand-ins for what the host hands the dispatcher, and one call through the command table as the page makes it.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "lib/app.h"
#include "lib/command.h"
#include "terminal/terminal_manager.h"

namespace vx::test {

struct NullSink : EventSink {
    void emit(std::string, std::string) override {}
};

// Runs each task at once, on the calling thread.
struct InlineExecutor : TaskExecutor {
    void spawn(std::function<void()> task) override { task(); }
    void enqueue(RunsOn, std::function<void()> task) override { task(); }
};

// Calls `name` with the JSON `args` through the command table, from `window` (none: not a window's page).
// A name the table does not know fails the test; a command that never replied answers "no answer".
inline CommandReply call_command(const std::string& name, const std::string& args,
                                 std::shared_ptr<Window> window = nullptr) {
    NullSink sink;
    InlineExecutor executor;
    App app{sink, executor, new_terminal_manager()};
    CommandReply reply{false, "no answer"};
    EXPECT_TRUE(command_dispatcher(app, {name, args, std::move(window), [&](CommandReply r) { reply = std::move(r); }}))
        << name;
    return reply;
}

}  // namespace vx::test
