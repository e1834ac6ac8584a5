/*
 * Runs tasks on two kinds of threads that share one mutex: a pool that grows when waiting tasks
 * outnumber idle workers, and one thread per queue, which keeps that queue's order. spawn and
 * enqueue push a task under the lock and start or wake a thread; work and drain take it off and
 * run it with the lock released. join sets the stop flag, takes over the thread handles and waits
 * on finished_ and threads_, which the threads update under the lock; tasks handed on after that
 * run on the caller's thread.
 */
#include "lib/task_executor.h"

#include <pthread.h>

#include <iterator>
#include <tuple>

namespace vx {

namespace {

// A task answers its own call; a throw must not take its thread down with it.
void run_guarded(const std::function<void()>& task) {
    try {
        task();
    } catch (...) {}
}

// Names as `top` and /proc show them (at most 15 bytes).
constexpr const char* kQueueThreadNames[] = {"vx-project", "vx-terminal", "vx-git", "vx-code-index", "vx-assistant"};

}  // namespace

ThreadExecutor::~ThreadExecutor() { join(); }

void ThreadExecutor::join() { join(std::chrono::milliseconds::max()); }

bool ThreadExecutor::join(std::chrono::milliseconds stall) {
    std::vector<std::thread> threads;
    {
        std::unique_lock lock(mutex_);
        if (joined_) return true;
        joined_ = stopping_ = true;
        threads.swap(workers_);
        for (Queue& q : queues_)
            if (q.thread.joinable()) threads.push_back(std::move(q.thread));
        wake_.notify_all();
        for (Queue& q : queues_) q.wake.notify_all();
        // Waits while tasks keep finishing; a wait of `stall` without one ends the waiting.
        for (std::size_t seen = finished_; threads_ > 0; seen = finished_) {
            // Each finished task starts a fresh wait of `stall`. The unbounded join waits without
            // a deadline, because wait_for adds its duration to the current time and max would
            // overflow there.
            const bool moved =
                stall == std::chrono::milliseconds::max()
                    ? (progress_.wait(lock, [&] { return threads_ == 0 || finished_ != seen; }), true)
                    : progress_.wait_for(lock, stall, [&] { return threads_ == 0 || finished_ != seen; });
            if (!moved) {
                for (auto& t : threads) t.detach();
                return false;
            }
        }
    }
    for (auto& t : threads) t.join();
    return true;
}

void ThreadExecutor::spawn(std::function<void()> task) {
    {
        std::lock_guard lock(mutex_);
        if (!joined_) {
            pool_tasks_.push_back(std::move(task));
            // With one idle worker and two tasks waiting, 2 > 1 starts a thread. A woken worker
            // counts as idle until it runs again, but its task is then still in the deque too, so
            // the comparison holds.
            if (pool_tasks_.size() > idle_) {
                ++threads_;
                workers_.emplace_back([this] { work(); });
            } else wake_.notify_one();
            return;
        }
    }
    run_guarded(task);
}

void ThreadExecutor::enqueue(RunsOn queue, std::function<void()> task) {
    static_assert(std::size(kQueueThreadNames) == std::tuple_size_v<decltype(queues_)>, "a queue without a name");
    // Counts from ProjectQueue, the first queue; a value below it wraps to a huge index and goes
    // to spawn.
    const auto index = static_cast<std::size_t>(queue) - static_cast<std::size_t>(RunsOn::ProjectQueue);
    if (index >= queues_.size()) return spawn(std::move(task));
    {
        std::lock_guard lock(mutex_);
        if (!joined_) {
            Queue& q = queues_[index];
            q.tasks.push_back(std::move(task));
            if (!q.thread.joinable()) {
                ++threads_;
                q.thread = std::thread([this, &q, name = kQueueThreadNames[index]] {
                    pthread_setname_np(pthread_self(), name);
                    drain(q);
                });
            } else {
                q.wake.notify_one();
            }
            return;
        }
    }
    run_guarded(task);
}

void ThreadExecutor::drain(Queue& q) {
    std::unique_lock lock(mutex_);
    for (;;) {
        q.wake.wait(lock, [&] { return stopping_ || !q.tasks.empty(); });
        // Tests the tasks and not stopping_, so what was queued before the stop still runs.
        if (q.tasks.empty()) break;  // stopping, nothing left
        auto task = std::move(q.tasks.front());
        q.tasks.pop_front();
        lock.unlock();
        run_guarded(task);
        task = nullptr;  // what the task holds (its call, its reply) goes before the next one runs
        lock.lock();
        ++finished_;
        progress_.notify_all();
    }
    --threads_;
    progress_.notify_all();
}

void ThreadExecutor::work() {
    std::unique_lock lock(mutex_);
    for (;;) {
        ++idle_;
        wake_.wait(lock, [this] { return stopping_ || !pool_tasks_.empty(); });
        --idle_;
        if (pool_tasks_.empty()) break;  // stopping, nothing left
        auto task = std::move(pool_tasks_.front());
        pool_tasks_.pop_front();
        lock.unlock();
        run_guarded(task);
        task = nullptr;
        lock.lock();
        ++finished_;
        progress_.notify_all();
    }
    --threads_;
    progress_.notify_all();
}

}  // namespace vx
