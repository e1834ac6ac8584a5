/*
 * Stands in for the real window, dialogs and opener by recording what was asked of them in plain
 * fields. Calls named with the test prefix read that record as JSON or supply the answers a user
 * would give. Confirm dialogs complete through callbacks, whereas a folder picker blocks its
 * thread until an answer or shutdown arrives. For that reason the picker's fields have a mutex and
 * condition variable.
 */
#include "host/headless.h"

#include <thread>

#include <nlohmann/json.hpp>

#include "lib/call_json.h"

namespace vx::host {

using json = nlohmann::json;

// The stand-in window asks the page as the window does, and closes as the window would.
HeadlessHost::HeadlessHost(vx::EventSink& events)
    : events_(events),
      close_guard_([this] { events_.emit("window-close-requested", "null"); }, [this] { closed_ = true; }) {}

void HeadlessHost::resized() { events_.emit("window-resized", "null"); }

Status HeadlessHost::minimize() {
    minimized_ = true;
    return {};
}
Status HeadlessHost::maximize() {
    // The resize event goes out only on a real change, so maximizing twice emits it once.
    if (!maximized_) {
        maximized_ = true;
        resized();
    }
    return {};
}
Status HeadlessHost::unmaximize() {
    if (maximized_) {
        maximized_ = false;
        resized();
    }
    return {};
}
Status HeadlessHost::toggle_maximize() { return maximized_ ? unmaximize() : maximize(); }
Status HeadlessHost::internal_toggle_maximize() { return toggle_maximize(); }
Status HeadlessHost::close() {
    ++close_requests_;
    // An armed guard keeps the window open and asks the page; `closed_` is then set by destroy()
    // or by the guard's timeout. Requests after closing are still counted but no longer reach the
    // page.
    if (!closed_ && !close_guard_.request()) closed_ = true;
    return {};
}
Status HeadlessHost::guard_close() {
    close_guard_.arm();
    return {};
}
Status HeadlessHost::hold_close() {
    close_guard_.hold();
    return {};
}
Status HeadlessHost::destroy() {
    // Ends any pending wait first, so the guard's timeout cannot fire for a window that is already
    // closed.
    close_guard_.closing();
    closed_ = true;
    return {};
}
Status HeadlessHost::start_dragging() {
    ++drags_;
    return {};
}

// Recorded, never launched: a test run must not start the machine's browser.
Status HeadlessHost::open_url(const std::string& url) {
    opened_.push_back(url);
    return {};
}

void HeadlessHost::message_dialog(DialogRequest r, std::function<void()> done) {
    dialogs_.push_back(json{{"type", "message"}, {"message", r.message}, {"title", r.title}, {"kind", r.kind}}.dump());
    done();  // the stand-in's user dismisses at once
}

void HeadlessHost::confirm_dialog(DialogRequest r, std::function<void(bool)> done) {
    dialogs_.push_back(json{{"type", "confirm"}, {"message", r.message}, {"title", r.title}, {"kind", r.kind}}.dump());
    // Answers given ahead of time are used in order, one for each dialog. An answer is queued only
    // when no dialog is pending, and a dialog only when no answer is, so at most one of the two
    // queues holds anything.
    if (!confirm_answers_.empty()) {
        const bool answer = confirm_answers_.front();
        confirm_answers_.pop_front();
        done(answer);
        return;
    }
    pending_confirms_.push_back(std::move(done));  // open until a test answers
}

Status HeadlessHost::set_zoom(double scale_factor) {
    zoom_ = scale_factor;
    return {};
}

std::optional<std::string> HeadlessHost::pick_folder() {
    std::unique_lock lock(picker_mutex_);
    ++pickers_waiting_;
    // Blocks the calling thread, so the answer has to come from another one. The predicate covers
    // wakeups without cause as well as answers queued before the call.
    picker_cv_.wait(lock, [&] { return stopping_ || !folder_answers_.empty(); });
    --pickers_waiting_;
    // Shutdown wins over queued answers and reads as a cancelled picker.
    if (stopping_) return std::nullopt;
    auto answer = std::move(folder_answers_.front());
    folder_answers_.pop_front();
    return answer;
}

void HeadlessHost::shutdown() {
    std::lock_guard lock(picker_mutex_);
    // Stays set, so pickers opened later return at once too.
    stopping_ = true;
    picker_cv_.notify_all();
}

std::string HeadlessHost::state_json() {
    json dialogs = json::array();
    // Each dialog was stored as JSON text; parsing it here nests it as an object instead of a
    // quoted string.
    for (const auto& d : dialogs_) dialogs.push_back(json::parse(d));
    int waiting;
    {
        // Pickers change this count on their own threads; the lock is released before the JSON is
        // built.
        std::lock_guard lock(picker_mutex_);
        waiting = pickers_waiting_;
    }
    return json{{"maximized", maximized_},
                {"minimized", minimized_},
                {"closed", closed_},
                {"closeRequests", close_requests_},
                {"closeWaiting", close_guard_.waiting()},
                {"drags", drags_},
                {"zoom", zoom_},
                {"dialogs", dialogs},
                {"opened", opened_},
                {"pendingConfirms", pending_confirms_.size()},
                {"pendingPickers", waiting}}
        .dump();
}

bool HeadlessHost::handle_test_call(CommandCall& call, vx::TaskExecutor& executor) {
    constexpr std::string_view prefix = "vexorin-test:";
    // False leaves the call unanswered for the caller to route elsewhere. With the prefix, every
    // path below replies and returns true.
    if (!call.name.starts_with(prefix)) return false;
    const std::string_view name = std::string_view(call.name).substr(prefix.size());
    // Answers a malformed control call; still "handled", so it never reaches the dispatcher.
    auto bad = [&](const std::string& text) {
        call.reply(reply_error(text));
        return true;
    };
    // A payload that is not text, or whose JSON is not an object, counts as no arguments. The
    // controls that need a field then report it missing, and "state" works regardless.
    json args = json::object();
    if (const auto* text = std::get_if<std::string>(&call.payload)) {
        ParsedCallJson parsed = parse_call_json(*text);
        if (parsed.too_deep) return bad(too_deep_call_text());
        args = std::move(parsed.value);
        if (!args.is_object()) args = json::object();
    }

    if (name == "state") {
        call.reply(CommandReply{true, state_json()});
    } else if (name == "answer_confirm") {
        if (!args.contains("answer") || !args["answer"].is_boolean())
            return bad("answer_confirm needs a boolean `answer`");
        const bool answer = args["answer"].get<bool>();
        if (!pending_confirms_.empty()) {
            // Removed from the queue before it is called, so a callback that opens another confirm
            // dialog finds the queue consistent.
            auto done = std::move(pending_confirms_.front());
            pending_confirms_.pop_front();
            done(answer);
        } else {
            confirm_answers_.push_back(answer);
        }
        call.reply(reply_nothing());
    } else if (name == "answer_folder") {
        if (!args.contains("path") || !(args["path"].is_string() || args["path"].is_null()))
            return bad("answer_folder needs `path`: a string, or null for cancel");
        // An empty optional is queued as an answer of its own: it wakes a picker and makes it
        // return a cancel.
        std::optional<std::string> path;
        if (args["path"].is_string()) path = args["path"].get<std::string>();
        {
            std::lock_guard lock(picker_mutex_);
            folder_answers_.push_back(std::move(path));
        }
        // One answer serves one picker, so one waiter is woken. With none waiting, the answer
        // stays queued for the next picker.
        picker_cv_.notify_one();
        call.reply(reply_nothing());
    } else if (name == "emit_from_thread") {
        // Emits `count` events {"seq":i} named `event` from a worker thread, as a service's reader would.
        if (!args.contains("event") || !args["event"].is_string()) return bad("emit_from_thread needs `event`");
        const std::string event = args["event"].get<std::string>();
        if (args.contains("count") && !args["count"].is_number_unsigned())
            return bad("emit_from_thread needs a non-negative integer `count`");
        const auto count = args.value("count", std::uint64_t{1});
        auto& sink = events_;
        // The name and count are copied because the task can outlive this call; the sink is held
        // by reference and must outlive the task. The reply does not wait for the events. A count
        // of 3 emits seq 0, 1 and 2, and a count of 0 emits nothing.
        executor.spawn([&sink, event, count] {
            for (std::uint64_t i = 0; i < count; ++i) sink.emit(event, json{{"seq", i}}.dump());
        });
        call.reply(reply_nothing());
    } else {
        bad("unknown test control " + call.name);
    }
    return true;
}

}  // namespace vx::host
