// The host's executor: threads for tasks that must not hold up the main thread, and the services' queues.
#pragma once

#include <array>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "lib/app.h"

namespace vx {

// How long an ending process waits for a call that makes no progress before it ends without it.
inline constexpr std::chrono::milliseconds kExitStall{5000};

// Tasks from `spawn` run each on a worker thread. Workers are started on first use and whenever every worker is
// busy, so a task that blocks (a dialog waiting for the user) never delays the next one; idle workers are reused.
// Each queue of `enqueue` has one thread of its own, started on first use, that runs the queue's tasks in order.
// join() (and the destructor) lets queued and running tasks finish, then joins every thread.
//
// A task may never finish (a call that waits on a device or a server that never answers), so an ending process
// joins with a bound on stalls: join(stall) waits while tasks keep finishing and gives up once none has finished for
// `stall`, letting the threads go. Its caller then ends the process at once (std::_Exit), since those threads may
// still use what the process would tear down.
class ThreadExecutor final : public TaskExecutor {
public:
    ThreadExecutor() = default;
    ThreadExecutor(const ThreadExecutor&) = delete;
    ThreadExecutor& operator=(const ThreadExecutor&) = delete;
    ~ThreadExecutor() override;

    void spawn(std::function<void()> task) override;
    void enqueue(RunsOn queue, std::function<void()> task) override;

    // Call before what the tasks use goes away. A task handed on afterwards runs at once on the caller's thread.
    void join();
    // The same, giving up when no task has finished for `stall`: answers whether every thread was joined.
    bool join(std::chrono::milliseconds stall);

private:
    void work();

    struct Queue {
        std::deque<std::function<void()>> tasks;
        std::condition_variable wake;
        std::thread thread;
    };
    void drain(Queue& queue);

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> pool_tasks_;
    std::vector<std::thread> workers_;
    std::size_t idle_ = 0;
    std::array<Queue,
               static_cast<std::size_t>(RunsOn::AssistantQueue) - static_cast<std::size_t>(RunsOn::ProjectQueue) + 1>
        queues_;
    bool stopping_ = false;
    bool joined_ = false;
    std::size_t finished_ = 0;  // tasks run to their end, for join's progress
    std::size_t threads_ = 0;   // threads not yet at their end
    std::condition_variable progress_;
};

}  // namespace vx
