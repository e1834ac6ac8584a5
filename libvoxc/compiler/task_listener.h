#pragma once
// Listeners of compilation stages. No step of the pipeline sends these events yet; the set is kept so
// that a build tool can add its own.
#include <memory>
#include <unordered_set>

namespace voxc {

enum class TaskKind : int32_t { PARSE = 0, ENTER = 1, ATTRIBUTE = 2, LOWER = 3, FINAL = 4 };

class TaskListener {
public:
    virtual ~TaskListener() = default;
    virtual void onTaskBegin(TaskKind kind) = 0;
    virtual void onTaskEnd(TaskKind kind) = 0;
};

// Forwards each event to every member; the same listener is held once.
class TaskListenerSet final : public TaskListener {
public:
    void add(std::shared_ptr<TaskListener> listener) {
        if (listener) listeners_.insert(std::move(listener));
    }
    void remove(const std::shared_ptr<TaskListener>& listener) { listeners_.erase(listener); }
    size_t size() const { return listeners_.size(); }

    void onTaskBegin(TaskKind kind) override {
        for (const auto& l : listeners_) l->onTaskBegin(kind);
    }
    void onTaskEnd(TaskKind kind) override {
        for (const auto& l : listeners_) l->onTaskEnd(kind);
    }

private:
    std::unordered_set<std::shared_ptr<TaskListener>> listeners_;
};

}  // namespace voxc
