/*
 * Holds back a window close while the page is asked, with a GLib timeout as the fallback. A
 * nonzero `timer_` means a request is waiting; hold, disarm, closing and destruction all cancel
 * it, the last so that the timeout cannot reach a dead object.
 */
#include "host/close_guard.h"

#include <utility>

namespace vx::host {

CloseGuard::CloseGuard(std::function<void()> ask_page, std::function<void()> close_now,
                       std::chrono::milliseconds patience)
    : ask_page_(std::move(ask_page)), close_now_(std::move(close_now)), patience_(patience) {}

CloseGuard::~CloseGuard() { stop_timer(); }

void CloseGuard::arm() { armed_ = true; }

void CloseGuard::disarm() {
    armed_ = false;
    stop_timer();
}

bool CloseGuard::request() {
    if (!armed_) return false;
    // A second request while the first waits keeps the first one's time limit; one after a hold starts anew.
    if (timer_ == 0) timer_ = g_timeout_add(static_cast<guint>(patience_.count()), &CloseGuard::on_timeout, this);
    ask_page_();
    return true;
}

void CloseGuard::hold() { stop_timer(); }

void CloseGuard::closing() {
    armed_ = false;
    stop_timer();
}

gboolean CloseGuard::on_timeout(gpointer data) {
    auto* self = static_cast<CloseGuard*>(data);
    // Returning G_SOURCE_REMOVE ends this source, so its id is forgotten before the callback.
    // Otherwise a call to closing() from there would remove the same source again.
    self->timer_ = 0;
    self->armed_ = false;
    self->close_now_();
    return G_SOURCE_REMOVE;
}

void CloseGuard::stop_timer() {
    if (timer_ == 0) return;
    g_source_remove(timer_);
    timer_ = 0;
}

}  // namespace vx::host
