/*
 * Carries events and tasks from any thread to the thread that runs a GLib main context. Events
 * collect in a locked queue that one scheduled source empties in batches, while each task gets a
 * source of its own.
 */
#include "host/event_sink.h"

namespace vx::host {

MainLoopEventSink::MainLoopEventSink(GMainContext* context)
    : context_(context ? g_main_context_ref(context) : g_main_context_ref(g_main_context_default())) {}

MainLoopEventSink::~MainLoopEventSink() {
    {
        // Cancels a drain that is still scheduled, since it holds a bare pointer to this object.
        // Events not yet delivered are dropped.
        std::lock_guard lock(mutex_);
        if (source_id_) {
            if (GSource* s = g_main_context_find_source_by_id(context_, source_id_)) g_source_destroy(s);
            source_id_ = 0;
        }
        queue_.clear();
    }
    g_main_context_unref(context_);
}

void MainLoopEventSink::set_deliver(Deliver deliver) { deliver_ = std::move(deliver); }

void MainLoopEventSink::emit(std::string name, std::string payload_json) {
    std::lock_guard lock(mutex_);
    queue_.emplace_back(std::move(name), std::move(payload_json));
    if (source_id_) return;  // the scheduled drain will take this one too
    GSource* source = g_idle_source_new();
    // Idle sources start at a lower priority, where steady default-priority work could keep them
    // from running.
    g_source_set_priority(source, G_PRIORITY_DEFAULT);
    g_source_set_callback(source, &MainLoopEventSink::drain_cb, this, nullptr);
    source_id_ = g_source_attach(source, context_);
    g_source_unref(source);
}

gboolean MainLoopEventSink::drain_cb(gpointer self) {
    static_cast<MainLoopEventSink*>(self)->drain();
    return G_SOURCE_REMOVE;
}

void MainLoopEventSink::drain() {
    std::deque<std::pair<std::string, std::string>> batch;
    {
        std::lock_guard lock(mutex_);
        // Taking the whole queue and clearing the id under one lock means an emit lands either in
        // this batch or in a newly scheduled drain. Delivery then runs unlocked, so a handler may
        // emit without deadlock.
        batch.swap(queue_);
        source_id_ = 0;
    }
    // Events emitted while this batch is delivered schedule the next drain, after this batch.
    for (auto& [name, payload] : batch)
        if (deliver_) deliver_(name, payload);
}

namespace {
struct MainTask {
    std::function<void()> fn;
};
gboolean run_task(gpointer data) {
    static_cast<MainTask*>(data)->fn();
    return G_SOURCE_REMOVE;
}
void free_task(gpointer data) { delete static_cast<MainTask*>(data); }
}  // namespace

void run_on_main(GMainContext* context, std::function<void()> fn) {
    if (!context) context = g_main_context_default();
    if (g_main_context_is_owner(context)) {
        fn();
        return;
    }
    // Always through a source: invoking directly could run `fn` here when the loop is between iterations.
    GSource* source = g_idle_source_new();
    g_source_set_priority(source, G_PRIORITY_DEFAULT);
    // free_task is the source's destroy notifier, so the task is freed even if the source is
    // destroyed before it runs.
    g_source_set_callback(source, run_task, new MainTask{std::move(fn)}, free_task);
    g_source_attach(source, context);
    g_source_unref(source);
}

}  // namespace vx::host
