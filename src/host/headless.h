// Browser mode's stand-ins for what only the window has: window state, dialogs, the opener and the folder
// picker. They keep state and take queued answers, so a test drives them through the bridge with the
// "vexorin-test:" commands (see README, Testing).
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "host/close_guard.h"
#include "host/host_services.h"
#include "lib/app.h"
#include "lib/command.h"

namespace vx::host {

class HeadlessHost final : public HostServices, public vx::Window {
public:
    // `events`: where window-resized goes when the stand-in window changes state.
    explicit HeadlessHost(vx::EventSink& events);

    // HostServices
    Status minimize() override;
    Status maximize() override;
    Status unmaximize() override;
    Status toggle_maximize() override;
    Status close() override;
    Status guard_close() override;
    Status hold_close() override;
    Status destroy() override;
    bool is_maximized() override { return maximized_; }
    bool is_minimized() override { return minimized_; }
    bool is_fullscreen() override { return false; }
    bool is_focused() override { return !minimized_; }
    bool is_visible() override { return !closed_; }
    Status start_dragging() override;
    Status internal_toggle_maximize() override;
    Status open_url(const std::string& url) override;
    void message_dialog(DialogRequest request, std::function<void()> done) override;
    void confirm_dialog(DialogRequest request, std::function<void(bool)> done) override;

    // vx::Window
    Status set_zoom(double scale_factor) override;
    std::optional<std::string> pick_folder() override;  // blocks until an answer is queued or shutdown()

    // The test controls, "vexorin-test:NAME"; false for other names. Runs on the main loop.
    bool handle_test_call(CommandCall& call, vx::TaskExecutor& executor);

    // Wakes every waiting folder picker with "cancelled".
    void shutdown();

private:
    void resized();
    std::string state_json();

    vx::EventSink& events_;
    CloseGuard close_guard_;
    bool maximized_ = false, minimized_ = false, closed_ = false;
    int close_requests_ = 0;
    int drags_ = 0;
    double zoom_ = 1.0;
    std::vector<std::string> dialogs_;  // JSON objects, in the order shown
    std::vector<std::string> opened_;
    std::deque<bool> confirm_answers_;
    std::deque<std::function<void(bool)>> pending_confirms_;

    std::mutex picker_mutex_;  // the picker waits off the main thread
    std::condition_variable picker_cv_;
    std::deque<std::optional<std::string>> folder_answers_;
    int pickers_waiting_ = 0;
    bool stopping_ = false;
};

}  // namespace vx::host
