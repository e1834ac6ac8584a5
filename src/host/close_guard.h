// The window's close requests (the window manager's, the page's close button) go through the page, so that it
// can save or ask about text not yet on disk; a page that does not answer never keeps the window open.
//
// Until the page guards its close (`arm`), a request closes at once. Once it does, a request is handed to the
// page and the window stays; the page answers within `patience` with `hold` (it is asking the user, whose answer
// it will act on) or by closing the window itself. Without an answer in time the window closes anyway. A page
// that loads again guards nothing until it says so again.
#pragma once

#include <chrono>
#include <functional>

#include <glib.h>

namespace vx::host {

inline constexpr std::chrono::milliseconds kClosePatience{3000};

class CloseGuard {
public:
    // `ask_page` tells the page of a request; `close_now` ends the window. Both run on the main loop.
    CloseGuard(std::function<void()> ask_page, std::function<void()> close_now,
               std::chrono::milliseconds patience = kClosePatience);
    ~CloseGuard();
    CloseGuard(const CloseGuard&) = delete;
    CloseGuard& operator=(const CloseGuard&) = delete;

    void arm();
    void disarm();
    // A close request: true when the window stays for now (the page was asked), false to close at once.
    bool request();
    // The page is asking the user: the request waits for the page, however long.
    void hold();
    // The window is closing: nothing more to wait for.
    void closing();

    bool armed() const { return armed_; }
    bool waiting() const { return timer_ != 0; }

private:
    static gboolean on_timeout(gpointer self);
    void stop_timer();

    std::function<void()> ask_page_;
    std::function<void()> close_now_;
    std::chrono::milliseconds patience_;
    bool armed_ = false;
    guint timer_ = 0;
};

}  // namespace vx::host
