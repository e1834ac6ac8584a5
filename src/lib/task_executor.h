// The host's executor: threads for tasks that must not hold up the main thread, and the services' queues.
#pragma once

#include <array>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "lib/app.h"

namespace vx {

// Tasks from `spawn` run each on a worker thread. Workers are started on first use and whenever every worker is
// busy, so a task that blocks (a dialog waiting for the user) never delays the next one; idle workers are reused.
// Each queue of `enqueue` has one thread of its own, started on first use, that runs the queue's tasks in order.
// join() (and the destructor) lets queued and running tasks finish, then joins every thread.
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
};

}  // namespace vx
