// The host's executor for tasks that must not hold up the main thread (the folder picker).
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "lib/app.h"

namespace vx {

// Runs each task on a worker thread. Workers are started on first use and whenever every worker is busy,
// so a task that blocks (a dialog waiting for the user) never delays the next one; idle workers are
// reused. The destructor lets queued and running tasks finish, then joins the workers.
class ThreadExecutor final : public TaskExecutor {
public:
    ThreadExecutor() = default;
    ThreadExecutor(const ThreadExecutor&) = delete;
    ThreadExecutor& operator=(const ThreadExecutor&) = delete;
    ~ThreadExecutor() override;

    void spawn(std::function<void()> task) override;

private:
    void work();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> queue_;
    std::vector<std::thread> workers_;
    std::size_t idle_ = 0;
    bool stopping_ = false;
};

}  // namespace vx
