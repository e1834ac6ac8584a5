// What the host hands to the dispatcher and to the commands: the running application's services.
// The host (window or browser mode) implements these; tests use small doubles.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "lib/result.h"

namespace vx {

struct TerminalManager;  // src/terminal/terminal_manager.h

// Delivers events to the page. Callable from any thread; events reach the page in the order emitted.
class EventSink {
public:
    virtual ~EventSink() = default;
    virtual void emit(std::string name, std::string payload_json) = 0;
};

// The window that holds the calling web view.
class Window {
public:
    virtual ~Window() = default;
    virtual Status set_zoom(double scale_factor) = 0;
    // Shows the folder chooser and blocks until the user answers; called off the main thread.
    // Returns the chosen folder, or nothing when the user cancelled.
    virtual std::optional<std::string> pick_folder() = 0;
};

// Where a command's call runs; a column of the command tables, so a new row chooses it in one place.
enum class RunsOn {
    MainLoop,  // at once, on the thread the call arrived on: calls that only touch memory, and the window's own
    Task,      // on a thread of its own: the call may wait on the user for long (the folder picker, the keyring)
    // One queue per service, off the main loop: a service's calls run one at a time, in arrival order, and a
    // slow one holds up neither the main loop (terminal output, window calls, events) nor another service.
    ProjectQueue,
    TerminalQueue,
    GitQueue,
    CodeIndexQueue,
    AssistantQueue,
};

// Runs tasks off the main thread.
class TaskExecutor {
public:
    virtual ~TaskExecutor() = default;
    // On a thread of its own, never held up by another task.
    virtual void spawn(std::function<void()> task) = 0;
    // After every task put on `queue` before it (one of the queues of RunsOn).
    virtual void enqueue(RunsOn queue, std::function<void()> task) = 0;
};

struct App {
    EventSink& events;
    TaskExecutor& executor;
    std::shared_ptr<TerminalManager> terminals;  // the one piece of shared state
};

}  // namespace vx
