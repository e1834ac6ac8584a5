/*
 * Checks that work handed over by other threads runs on the thread that iterates the main context.
 * Both tests make a private context, let worker threads post to it, join them, and then iterate it
 * on the test's own thread, so the results can be compared without locks.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "host/event_sink.h"

namespace {

using vx::host::MainLoopEventSink;

// Events emitted by several threads arrive on the loop's thread, each thread's events in its order.
TEST(EventSink, DeliversOnTheLoopThreadInEmitOrder) {
    GMainContext* ctx = g_main_context_new();
    g_main_context_push_thread_default(ctx);
    MainLoopEventSink sink(ctx);
    const auto loop_thread = std::this_thread::get_id();
    std::vector<std::pair<std::string, std::string>> got;
    bool off_thread = false;
    sink.set_deliver([&](const std::string& n, const std::string& p) {
        off_thread |= std::this_thread::get_id() != loop_thread;
        got.emplace_back(n, p);
    });

    constexpr int kThreads = 4, kEach = 1000;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&sink, t] {
            for (int i = 0; i < kEach; ++i) sink.emit("t" + std::to_string(t), std::to_string(i));
        });
    for (auto& th : threads) th.join();
    EXPECT_TRUE(got.empty());  // nothing is delivered outside the loop
    // Without blocking, an iteration returns FALSE once it has nothing to dispatch, which ends the
    // drain.
    while (g_main_context_iteration(ctx, FALSE)) {}

    ASSERT_EQ(got.size(), std::size_t(kThreads * kEach));
    EXPECT_FALSE(off_thread);
    std::vector<int> next(kThreads, 0);
    for (const auto& [n, p] : got) {
        // The digit after "t" picks the counter: the first event named "t2" must carry "0", the
        // next one "1".
        const int t = n[1] - '0';
        EXPECT_EQ(std::stoi(p), next[t]++) << n;
    }
    g_main_context_pop_thread_default(ctx);
    g_main_context_unref(ctx);
}

TEST(EventSink, RunOnMainFromAWorker) {
    GMainContext* ctx = g_main_context_new();
    // While this thread owns the context no other thread can acquire it, so the worker has to
    // leave its call for the loop below.
    g_main_context_acquire(ctx);
    std::thread::id ran_on;
    std::thread worker([&] { vx::host::run_on_main(ctx, [&] { ran_on = std::this_thread::get_id(); }); });
    worker.join();
    while (g_main_context_iteration(ctx, FALSE)) {}
    EXPECT_EQ(ran_on, std::this_thread::get_id());
    g_main_context_release(ctx);
    g_main_context_unref(ctx);
}

}  // namespace
