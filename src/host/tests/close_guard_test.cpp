/*
 * Checks when a close request lets a window close at once and when the page is asked first. Each
 * test builds a window whose two callbacks write to a log, calls the guard by hand, then runs the
 * default main loop for three times the patience so that a pending limit has time to fire. The
 * order of the log entries shows whether the page was asked and whether the wait ended in a close.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "host/close_guard.h"

namespace {

using namespace std::chrono_literals;
using vx::host::CloseGuard;

constexpr auto kPatience = 40ms;

// Runs the default main loop until `ms` have passed.
void run_loop_for(std::chrono::milliseconds ms) {
    bool done = false;
    // The timer writes to a flag on this stack frame, so the function must not return before the
    // timer has fired; the loop below sees to that.
    g_timeout_add(
        static_cast<guint>(ms.count()),
        +[](gpointer flag) {
            *static_cast<bool*>(flag) = true;
            return G_SOURCE_REMOVE;
        },
        &done);
    while (!done) g_main_context_iteration(nullptr, TRUE);
}

struct Window {
    std::vector<std::string> log;
    CloseGuard guard{[this] { log.push_back("ask"); }, [this] { log.push_back("closed"); }, kPatience};
};

TEST(CloseGuard, AnUnguardedWindowClosesAtOnce) {
    Window w;
    EXPECT_FALSE(w.guard.request());
    run_loop_for(3 * kPatience);
    EXPECT_TRUE(w.log.empty());
}

TEST(CloseGuard, APageThatDoesNotAnswerIsClosedAfterItsPatience) {
    Window w;
    w.guard.arm();
    EXPECT_TRUE(w.guard.request());
    EXPECT_TRUE(w.guard.request());  // a second request keeps the first one's limit
    run_loop_for(3 * kPatience);
    EXPECT_EQ(w.log, (std::vector<std::string>{"ask", "ask", "closed"}));
    EXPECT_FALSE(w.guard.armed());
}

TEST(CloseGuard, APageAskingTheUserKeepsTheWindowUntilTheNextRequestGoesUnanswered) {
    Window w;
    w.guard.arm();
    w.guard.request();
    w.guard.hold();
    run_loop_for(3 * kPatience);
    EXPECT_EQ(w.log, std::vector<std::string>{"ask"});
    // The user closes again while the question is open and the page has hung meanwhile.
    EXPECT_TRUE(w.guard.request());
    run_loop_for(3 * kPatience);
    EXPECT_EQ(w.log, (std::vector<std::string>{"ask", "ask", "closed"}));
}

TEST(CloseGuard, ClosingOrAPageLoadingAnewEndsTheWait) {
    Window w;
    w.guard.arm();
    w.guard.request();
    w.guard.closing();
    run_loop_for(3 * kPatience);
    EXPECT_EQ(w.log, std::vector<std::string>{"ask"});

    w.guard.arm();
    w.guard.request();
    w.guard.disarm();
    EXPECT_FALSE(w.guard.request());
    run_loop_for(3 * kPatience);
    // The second "ask" comes from the request made before disarm(); the one after it adds nothing.
    EXPECT_EQ(w.log, (std::vector<std::string>{"ask", "ask"}));
}

}  // namespace
