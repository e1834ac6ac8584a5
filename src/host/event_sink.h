// The event sink of the running application: any thread emits, the GLib main loop delivers, in order.
#pragma once

#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <utility>

#include <glib.h>

#include "lib/app.h"

namespace vx::host {

class MainLoopEventSink final : public vx::EventSink {
public:
    // Called on the main loop's thread for every event, in the order emitted.
    using Deliver = std::function<void(const std::string& name, const std::string& payload_json)>;

    // `context`: the main loop's context (null: the global default context).
    explicit MainLoopEventSink(GMainContext* context = nullptr);
    ~MainLoopEventSink() override;

    // Set (or replace) the transport's delivery; call on the main loop's thread.
    void set_deliver(Deliver deliver);

    void emit(std::string name, std::string payload_json) override;

private:
    static gboolean drain_cb(gpointer self);
    void drain();

    GMainContext* context_;
    Deliver deliver_;
    std::mutex mutex_;
    std::deque<std::pair<std::string, std::string>> queue_;
    guint source_id_ = 0;  // a scheduled drain, under mutex_
};

// Runs `fn` on the main loop's thread: at once when already there, else as soon as the loop is idle.
void run_on_main(GMainContext* context, std::function<void()> fn);

}  // namespace vx::host
