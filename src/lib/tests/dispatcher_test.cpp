#include <gtest/gtest.h>

#include <set>

#include "command.h"
#include "terminal/terminal_manager.h"

namespace {

struct NullSink : vx::EventSink {
    void emit(std::string, std::string) override {}
};
struct InlineExecutor : vx::TaskExecutor {
    void spawn(std::function<void()> task) override { task(); }
};

struct Answer {
    bool handled = false;
    bool answered = false;
    vx::CommandReply reply;
};

Answer call(std::string name, std::string payload) {
    NullSink sink;
    InlineExecutor executor;
    vx::App app{sink, executor, vx::new_terminal_manager()};
    Answer a;
    vx::CommandCall c{std::move(name), std::move(payload), nullptr, [&](vx::CommandReply r) {
                          a.answered = true;
                          a.reply = std::move(r);
                      }};
    a.handled = vx::command_dispatcher(app, std::move(c));
    return a;
}

TEST(Dispatcher, GreetAnswersItsText) {
    auto a = call("greet", R"({"name":"abc"})");
    ASSERT_TRUE(a.handled);
    EXPECT_TRUE(a.reply.ok);
    EXPECT_EQ(a.reply.json, R"("Hello, abc! You've been greeted from C++!")");
}

TEST(Dispatcher, UnknownNamesAreNotHandled) {
    for (const char* name : {"Greet", "git-status", "run_shell_command"}) {
        SCOPED_TRACE(name);
        auto a = call(name, "{}");
        EXPECT_FALSE(a.handled);
        EXPECT_FALSE(a.answered);
    }
}

TEST(Dispatcher, TableHasFiftyThreeUniqueCommands) {
    const auto& table = vx::command_table();
    EXPECT_EQ(table.size(), 53u);
    std::set<std::string_view> names;
    for (const auto& row : table) names.insert(row.name);
    EXPECT_EQ(names.size(), 53u);
}

}  // namespace
