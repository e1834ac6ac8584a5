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

// Runs tasks off the main thread (only the folder picker uses it).
class TaskExecutor {
public:
    virtual ~TaskExecutor() = default;
    virtual void spawn(std::function<void()> task) = 0;
};

struct App {
    EventSink& events;
    TaskExecutor& executor;
    std::shared_ptr<TerminalManager> terminals;  // the one piece of shared state
};

}  // namespace vx
