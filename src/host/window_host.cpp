// The GTK window, its WebKitGTK view, the asset scheme, the bridge's host side and the navigation rules.
#include "host/window_host.h"

#include <gio/gio.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <future>
#include <string>
#include <utility>
#include <vector>

#include "host/capabilities.h"
#include "host/close_guard.h"
#include "host/event_sink.h"
#include "host/router.h"
#include "lib/long_text.h"

namespace vx::host {

namespace {

// build() repeats both channel names as the detail of its signal names ("…::vexorin",
// "…::vexorinStartup"). They must change together, or the handler is registered and its signal
// never reaches the callback.
constexpr const char* kChannel = "vexorin";
constexpr const char* kStartupChannel = "vexorinStartup";

// substr() clamps to the length of `s`, so a text shorter than the prefix compares unequal and
// does not throw.
bool starts_with(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// Puts the origin and one slash before `path`, so the path comes without a leading slash. build()
// also passes "*" to get the pattern that limits the bridge script to the app's pages.
std::string app_url(std::string_view path) {
    std::string url(kAppOrigin);
    url += '/';
    url += path;
    return url;
}

// An address inside the app origin ("vexorin://localhost/…"), compared without letter-case folding
// of the path but with the scheme and host as WebKit normalises them.
bool in_app_origin(std::string_view uri) {
    std::string prefix(kAppOrigin);
    prefix += '/';
    return uri == kAppOrigin || starts_with(uri, prefix);
}

// What the bridge script unpacks: {"ok":true,"value":VALUE} or {"ok":false,"error":TEXT}. A long reply (a
// log) moves into it in place.
std::string reply_envelope(CommandReply r) {
    // An error's `json` is already a quoted JSON string, so both forms only need text put around
    // them: a success with `false` becomes {"ok":true,"value":false}.
    const std::string_view head = r.ok ? R"({"ok":true,"value":)" : R"({"ok":false,"error":)";
    // A reply without text still gives the page a well-formed envelope.
    std::string text = !r.json.empty() ? std::move(r.json) : r.ok ? "null" : R"("")";
    wrap_long_text(text, head, "}");
    return text;
}

// Reads a property that must be a string. `present` tells an empty string from a property that is
// missing or of another type; in both of the latter cases the result is empty and `present` is
// false, with no conversion of numbers or objects to text.
std::string js_string_property(JSCValue* object, const char* name, bool* present) {
    std::string out;
    *present = false;
    JSCValue* v = jsc_value_object_get_property(object, name);
    if (v && jsc_value_is_string(v)) {
        // jsc_value_to_string() hands over a newly allocated copy, and the property value is a
        // reference of its own; both are released here.
        char* s = jsc_value_to_string(v);
        out = s;
        g_free(s);
        *present = true;
    }
    if (v) g_object_unref(v);
    return out;
}

// A kind that is neither "warning" nor "error", the empty one included, is shown as information.
GtkMessageType message_type(const std::string& kind) {
    if (kind == "warning") return GTK_MESSAGE_WARNING;
    if (kind == "error") return GTK_MESSAGE_ERROR;
    return GTK_MESSAGE_INFO;
}

// The name a download suggests, as the save dialog may offer it: one file name, never a path. Separators and
// control characters become "_", leading dots go (no hidden file, no ".."), and it fits 255 bytes without
// cutting a UTF-8 sequence.
std::string safe_download_name(std::string_view suggested) {
    // Replacing comes before stripping: "../a/b.txt" first becomes ".._a_b.txt" and then
    // "_a_b.txt". The bytes are read as unsigned so that those of a UTF-8 sequence, all 0x80 or
    // above, do not compare as control characters.
    std::string name;
    for (unsigned char c : suggested) name += (c == '/' || c == '\\' || c < 0x20 || c == 0x7f) ? '_' : char(c);
    // A name made only of dots and spaces has no other character to find; min() turns that npos
    // into the full length and the whole name goes.
    name.erase(0, std::min(name.find_first_not_of(" ."), name.size()));
    while (!name.empty() && name.back() == ' ') name.pop_back();
    constexpr std::size_t kMaxName = 255;
    if (name.size() > kMaxName) {
        // name[cut] is the first byte to be dropped. While it is a continuation byte (10xxxxxx)
        // the cut would split a character, so it moves back to the lead byte: a three-byte
        // character at 254 to 256 moves the cut from 255 to 254 and is dropped whole.
        std::size_t cut = kMaxName;
        while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
        name.resize(cut);
    }
    // The save dialog needs something to show when nothing usable is left.
    return name.empty() ? std::string("download") : name;
}

// Owns the web context and the content manager, while GTK owns the window and, through it, the
// view. `window_` and `view_` turn null in on_destroy(), so a method that acts on them checks
// first and reports the window as closed. Signal handlers get a plain `this`, so the object has to
// outlive the window; work that crosses threads goes through weak or shared pointers instead,
// which is why it must be held by a shared_ptr. GTK and WebKit are touched on the main thread.
class GtkMainWindow final : public MainWindow, public std::enable_shared_from_this<GtkMainWindow> {
public:
    // Both callbacks capture `this`, and `close_guard_` is the last member: it is built after the
    // members its callbacks use and destroyed before them.
    explicit GtkMainWindow(WindowHostOptions options)
        : options_(std::move(options)), close_guard_([this] { ask_page_to_close(); }, [this] { destroy_window(); }) {}

    // Works from the inside out: the context and the content manager must exist before the view,
    // which can take them only while it is being constructed, and the view before the window that
    // holds it. Nothing is loaded yet; show() does that.
    void build() {
        WebKitWebsiteDataManager* data =
            webkit_website_data_manager_new("base-data-directory", options_.data_dir.c_str(), "base-cache-directory",
                                            options_.cache_dir.c_str(), nullptr);
        context_ = webkit_web_context_new_with_website_data_manager(data);
        // The context holds its own reference to the data manager, so the one from its creation
        // can go.
        g_object_unref(data);

        WebKitSecurityManager* security = webkit_web_context_get_security_manager(context_);
        std::string scheme(kAppScheme);
        // The app's pages come from a custom scheme, which WebKit gives no special standing by
        // itself. These two calls let it count as a secure origin and take part in cross-origin
        // requests.
        webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
        webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
        webkit_web_context_register_uri_scheme(context_, scheme.c_str(), &GtkMainWindow::on_scheme_request, this,
                                               nullptr);
        g_signal_connect(context_, "download-started", G_CALLBACK(&GtkMainWindow::on_download_started), this);
        if (options_.automation) {
            webkit_web_context_set_automation_allowed(context_, TRUE);
            g_signal_connect(context_, "automation-started", G_CALLBACK(&GtkMainWindow::on_automation_started), this);
        }

        content_ = webkit_user_content_manager_new();
        // The script carries the token that receive() compares with. It goes into the top frame
        // alone and only on addresses in the app origin, so a subframe or another page is not
        // handed the token. Running at document start puts the bridge in place before the page's
        // own scripts.
        std::string script = bridge_script(options_.token);
        std::string allow = app_url("*");
        const char* allow_list[] = {allow.c_str(), nullptr};
        WebKitUserScript* user_script =
            webkit_user_script_new(script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                   WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow_list, nullptr);
        webkit_user_content_manager_add_script(content_, user_script);
        webkit_user_script_unref(user_script);
        // The variant with a reply gives the page a promise for each posted message; receive()
        // settles it through the reply object. The start-up channel below is one way and uses the
        // plain variant.
        webkit_user_content_manager_register_script_message_handler_with_reply(content_, kChannel, nullptr);
        g_signal_connect(content_, "script-message-with-reply-received::vexorin",
                         G_CALLBACK(&GtkMainWindow::on_script_message), this);
        if (options_.report_startup) {
            webkit_user_content_manager_register_script_message_handler(content_, kStartupChannel);
            g_signal_connect(content_, "script-message-received::vexorinStartup",
                             G_CALLBACK(&GtkMainWindow::on_startup_mark), this);
        }

        // Built with g_object_new() since the context, the content manager and the automation flag
        // can be set only during construction.
        view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context_, "user-content-manager",
                                             content_, "is-controlled-by-automation",
                                             options_.automation ? TRUE : FALSE, nullptr));
        WebKitSettings* settings = webkit_web_view_get_settings(view_);
        // The page may not open windows without a user's gesture, and file addresses gain no extra
        // access. Turning off the gestures and the page cache means that a swipe does not leave
        // the app's page and that no earlier page is kept for going back to.
        webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
        webkit_settings_set_allow_file_access_from_file_urls(settings, FALSE);
        webkit_settings_set_allow_universal_access_from_file_urls(settings, FALSE);
        webkit_settings_set_enable_developer_extras(settings, FALSE);
        webkit_settings_set_enable_back_forward_navigation_gestures(settings, FALSE);
        webkit_settings_set_enable_page_cache(settings, FALSE);

        g_signal_connect(view_, "decide-policy", G_CALLBACK(&GtkMainWindow::on_decide_policy), this);
        g_signal_connect(view_, "create", G_CALLBACK(&GtkMainWindow::on_create), this);
        g_signal_connect(view_, "button-press-event", G_CALLBACK(&GtkMainWindow::on_button_press), this);
        g_signal_connect(view_, "context-menu", G_CALLBACK(&GtkMainWindow::on_context_menu), this);
        g_signal_connect(view_, "script-dialog", G_CALLBACK(&GtkMainWindow::on_script_dialog), this);
        g_signal_connect(view_, "load-changed", G_CALLBACK(&GtkMainWindow::on_load_changed), this);
        // A driver ends its session by closing the browsing context: that is the window.
        if (options_.automation) g_signal_connect(view_, "close", G_CALLBACK(&GtkMainWindow::on_view_close), this);

        window_ = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
        gtk_widget_set_name(GTK_WIDGET(window_), options_.window.label.c_str());
        gtk_window_set_role(window_, options_.window.label.c_str());
        gtk_window_set_title(window_, options_.window.title.c_str());
        gtk_window_set_default_size(window_, options_.window.width, options_.window.height);
        gtk_window_set_decorated(window_, options_.window.decorations ? TRUE : FALSE);
        gtk_window_set_resizable(window_, options_.window.resizable ? TRUE : FALSE);
        gtk_window_set_focus_on_map(window_, TRUE);
        // The window takes over the view's floating reference. Destroying the window therefore
        // destroys the view as well, and on_destroy() clears both pointers.
        gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
        g_signal_connect(window_, "destroy", G_CALLBACK(&GtkMainWindow::on_destroy), this);
        g_signal_connect(window_, "delete-event", G_CALLBACK(&GtkMainWindow::on_delete), this);
        g_signal_connect(window_, "configure-event", G_CALLBACK(&GtkMainWindow::on_configure), this);
        g_signal_connect(window_, "window-state-event", G_CALLBACK(&GtkMainWindow::on_window_state), this);

        // Runs once the view sits in its window and before the first load, so the callee can still
        // connect to the view and miss nothing of that load.
        if (options_.on_view_created) options_.on_view_created(view_);
    }

    void set_router(CallRouter router) override { router_ = std::move(router); }
    void set_events(EventSink* events) override { events_ = events; }

    // The load begins here and not in build(), which leaves the caller room to set the router and
    // the event sink first. A bridge call that finds no router is answered as an unknown command.
    void show() override {
        gtk_widget_show_all(GTK_WIDGET(window_));
        gtk_window_present(window_);
        webkit_web_view_load_uri(view_, app_url(options_.window.url).c_str());
    }

    void deliver_event(const std::string& name, const std::string& payload_json) override {
        // Events may still be queued when the window goes; they are dropped.
        if (!view_) return;
        GVariantDict args;
        // Token, name and payload travel as named arguments and not as part of the script text, so
        // quotes or line breaks in a payload cannot change what runs. The payload arrives as a
        // string of JSON.
        g_variant_dict_init(&args, nullptr);
        g_variant_dict_insert(&args, "t", "s", options_.token.c_str());
        g_variant_dict_insert(&args, "n", "s", name.c_str());
        g_variant_dict_insert(&args, "p", "s", payload_json.c_str());
        static constexpr char kBody[] = "const d = window.__VEXORIN_DELIVER__; if (d) d(t, n, p);";
        // A length of -1 means the body ends at its null byte. No callback is given, so a page
        // that fails to take the event goes unnoticed here.
        webkit_web_view_call_async_javascript_function(view_, kBody, -1, g_variant_dict_end(&args), nullptr, nullptr,
                                                       nullptr, nullptr, nullptr);
    }

    // ---- vx::Window ----

    Status set_zoom(double scale_factor) override {
        if (!view_) return vx::error("runtime error: the web view is closed");
        webkit_web_view_set_zoom_level(view_, scale_factor);
        return {};
    }

    // Blocks the calling worker until the user has chosen, while the chooser itself runs on the
    // main loop. An empty result stands for a cancelled dialog, a window that is gone, a shutdown
    // or a call from the loop's own thread.
    std::optional<std::string> pick_folder() override {
        if (g_main_context_is_owner(g_main_context_default())) return std::nullopt;  // would wait on itself
        // Shared between this thread, the queued task and `pickers_`, since the task may run after
        // a shutdown has begun and the chooser answers later still.
        auto job = std::make_shared<PickJob>();
        auto answer = job->answer.get_future();
        // A queued task must not keep the window alive. If the window has gone by the time it
        // runs, the job is finished empty, because the worker would otherwise wait for ever.
        std::weak_ptr<GtkMainWindow> weak = weak_from_this();
        run_on_main(nullptr, [weak, job] {
            auto self = weak.lock();
            if (!self || !self->window_) return job->finish(std::nullopt);
            self->show_picker(job);
        });
        return answer.get();
    }

    // Answers every picker still open as cancelled; after this no picker is shown. Main thread.
    void shutdown() override {
        // Set before the open pickers are answered: a task already queued by pick_folder() then
        // finds the flag in show_picker() and finishes its job at once.
        shut_down_ = true;
        for (auto& job : pickers_) {
            if (job->chooser) gtk_native_dialog_destroy(GTK_NATIVE_DIALOG(job->chooser));
            job->finish(std::nullopt);
        }
        pickers_.clear();
        while (!saves_.empty()) finish_save(saves_.front().chooser, std::nullopt);
    }

    // ---- host services ----

    Status minimize() override {
        if (!window_) return closed();
        gtk_window_iconify(window_);
        return {};
    }
    Status maximize() override {
        if (!window_) return closed();
        gtk_window_maximize(window_);
        return {};
    }
    Status unmaximize() override {
        if (!window_) return closed();
        gtk_window_unmaximize(window_);
        return {};
    }
    // On a closed window is_maximized() is false, so the call goes to maximize(), which gives the
    // usual error.
    Status toggle_maximize() override { return is_maximized() ? unmaximize() : maximize(); }
    Status internal_toggle_maximize() override { return toggle_maximize(); }
    // As the window manager's close does: through the delete event, which asks the page while it guards.
    Status close() override {
        if (!window_) return closed();
        // This only asks for the close. Success means that the request was made, not that the
        // window is gone; on_delete() decides later.
        gtk_window_close(window_);
        return {};
    }
    Status guard_close() override {
        if (!window_) return closed();
        // From now on a close request goes to the page first, until the page loads anew or the
        // window closes.
        close_guard_.arm();
        return {};
    }
    Status hold_close() override {
        if (!window_) return closed();
        // Tells the guard that the page is alive and is asking the user, so the running limit no
        // longer closes the window.
        close_guard_.hold();
        return {};
    }
    Status destroy() override {
        if (!window_) return closed();
        // Skips the delete event and with it the guard: this is how a page that has agreed to
        // close goes through with it.
        destroy_window();
        return {};
    }
    bool is_maximized() override { return window_ && gtk_window_is_maximized(window_); }
    // Reads the state kept from the last window-state event; before the first one no bit is set.
    bool is_minimized() override { return state_ & GDK_WINDOW_STATE_ICONIFIED; }
    bool is_fullscreen() override { return state_ & GDK_WINDOW_STATE_FULLSCREEN; }
    bool is_focused() override { return window_ && gtk_window_is_active(window_); }
    bool is_visible() override { return window_ && gtk_widget_get_visible(GTK_WIDGET(window_)); }

    Status start_dragging() override {
        if (!window_) return closed();
        // The window manager takes over the drag from a real press, so it needs that press's
        // button, root position and time. on_button_press() records them, and 0 means that none
        // has been recorded yet.
        if (press_button_ == 0) return vx::error("no mouse button is pressed");
        gtk_window_begin_move_drag(window_, static_cast<gint>(press_button_), press_x_, press_y_, press_time_);
        return {};
    }

    Status open_url(const std::string& url) override { return open_with_system(url); }

    void message_dialog(DialogRequest request, std::function<void()> done) override {
        // The wrapper drops the answer, so `done` also runs when the dialog is destroyed without a
        // click.
        show_dialog(request, GTK_BUTTONS_OK, [done = std::move(done)](bool) { done(); });
    }

    void confirm_dialog(DialogRequest request, std::function<void(bool)> done) override {
        show_dialog(request, GTK_BUTTONS_OK_CANCEL, std::move(done));
    }

    WebKitWebView* web_view() override { return view_; }

private:
    // One folder request. The worker waits on `answer`; `chooser` is null before the dialog is
    // made and again after it has answered.
    struct PickJob {
        std::promise<std::optional<std::string>> answer;
        GtkFileChooserNative* chooser = nullptr;
        bool answered = false;
        void finish(std::optional<std::string> path) {
            // A promise throws when it is set a second time, and both the dialog's response and a
            // shutdown end a job here, so only the first counts.
            if (answered) return;
            answered = true;
            answer.set_value(std::move(path));
        }
    };

    // The system's folder chooser with its default options and no parent; answers through its signal.
    void show_picker(const std::shared_ptr<PickJob>& job) {
        if (shut_down_) return job->finish(std::nullopt);
        job->chooser =
            gtk_file_chooser_native_new(nullptr, nullptr, GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER, nullptr, nullptr);
        // Listed before it is shown, so that the response handler and shutdown() can find the job
        // from its chooser.
        pickers_.push_back(job);
        g_signal_connect(job->chooser, "response", G_CALLBACK(&GtkMainWindow::on_picker_response), this);
        gtk_native_dialog_show(GTK_NATIVE_DIALOG(job->chooser));
    }

    // Any response but accept leaves `chosen` empty, which the waiting worker reads as cancelled.
    static void on_picker_response(GtkNativeDialog* dialog, gint response, gpointer data) {
        auto* self = static_cast<GtkMainWindow*>(data);
        std::optional<std::string> chosen;
        if (response == GTK_RESPONSE_ACCEPT) {
            char* path = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog));
            if (path) chosen = std::string(path);
            g_free(path);
        }
        for (auto it = self->pickers_.begin(); it != self->pickers_.end(); ++it) {
            if ((*it)->chooser != GTK_FILE_CHOOSER_NATIVE(dialog)) continue;
            // The copy keeps the job alive past erase(), which drops the list's share of it.
            auto job = *it;
            self->pickers_.erase(it);
            // The dialog is released below, so the job must not keep pointing at it.
            job->chooser = nullptr;
            job->finish(std::move(chosen));
            break;
        }
        g_object_unref(dialog);
    }

    // ---- downloads ----

    // A download of the page (an exported file) is saved only where the user chooses in the save dialog; the
    // page's suggested name only fills in the dialog. Cancelling the dialog cancels the download.
    struct SaveJob {
        GtkFileChooserNative* chooser;
        WebKitDownload* download;  // one reference, held while the dialog is open
    };

    static void on_download_started(WebKitWebContext*, WebKitDownload* download, gpointer data) {
        // The window pointer is passed on as `data`, so the destination handler gets the same
        // object.
        g_signal_connect(download, "decide-destination", G_CALLBACK(&GtkMainWindow::on_decide_destination), data);
    }

    static gboolean on_decide_destination(WebKitDownload* download, gchar* suggested, gpointer data) {
        auto* self = static_cast<GtkMainWindow*>(data);
        // With no window to stand over and no later moment to answer in, the download is cancelled
        // on the spot. TRUE tells WebKit that the handler has taken charge.
        if (self->shut_down_ || !self->window_) {
            webkit_download_cancel(download);
            return TRUE;
        }
        GtkFileChooserNative* chooser =
            gtk_file_chooser_native_new("保存文件", self->window_, GTK_FILE_CHOOSER_ACTION_SAVE, "保存", "取消");
        GtkFileChooser* files = GTK_FILE_CHOOSER(chooser);
        gtk_file_chooser_set_do_overwrite_confirmation(files, TRUE);
        const char* folder = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
        // The system may have no download folder configured, in which case the lookup gives null
        // and the home folder is used.
        gtk_file_chooser_set_current_folder(files, folder ? folder : g_get_home_dir());
        gtk_file_chooser_set_current_name(files, safe_download_name(suggested ? suggested : "").c_str());
        // The download has to live until the user answers, which may take any length of time;
        // finish_save() gives this reference back.
        self->saves_.push_back(SaveJob{chooser, WEBKIT_DOWNLOAD(g_object_ref(download))});
        g_signal_connect(chooser, "response", G_CALLBACK(&GtkMainWindow::on_save_response), self);
        gtk_native_dialog_show(GTK_NATIVE_DIALOG(chooser));
        return TRUE;  // answered later, when the dialog closes
    }

    static void on_save_response(GtkNativeDialog* dialog, gint response, gpointer data) {
        auto* self = static_cast<GtkMainWindow*>(data);
        std::optional<std::string> uri;
        if (response == GTK_RESPONSE_ACCEPT) {
            char* chosen = gtk_file_chooser_get_uri(GTK_FILE_CHOOSER(dialog));
            if (chosen) uri = std::string(chosen);
            g_free(chosen);
        }
        // The list entry, not the signal, says which download the dialog belongs to. An empty
        // `uri` means cancel.
        self->finish_save(GTK_FILE_CHOOSER_NATIVE(dialog), std::move(uri));
    }

    // Sets the download's destination, or cancels it, and lets go of the dialog and the download.
    void finish_save(GtkFileChooserNative* chooser, std::optional<std::string> uri) {
        // Used by the dialog's response and by shutdown(). The entry is removed before anything
        // else is called, so a second call for the same chooser finds nothing and does nothing,
        // and the loop in shutdown() gets shorter with each pass.
        for (auto it = saves_.begin(); it != saves_.end(); ++it) {
            if (it->chooser != chooser) continue;
            // A copy, because erase() destroys the entry that `it` refers to.
            SaveJob job = *it;
            saves_.erase(it);
            if (uri) {
                // The dialog has asked before replacing a file.
                webkit_download_set_allow_overwrite(job.download, TRUE);
                // Overwriting is allowed first, because the download goes ahead once it has a
                // destination.
                webkit_download_set_destination(job.download, uri->c_str());
            } else {
                webkit_download_cancel(job.download);
            }
            g_object_unref(job.download);
            gtk_native_dialog_destroy(GTK_NATIVE_DIALOG(job.chooser));
            g_object_unref(job.chooser);
            return;
        }
    }

    static Status closed() { return vx::error("runtime error: the window is closed"); }

    // Shows a dialog and returns at once; `done` runs later on the main loop, exactly once, with
    // true for OK and false for the rest. The dialog is tied to the window and goes with it.
    void show_dialog(const DialogRequest& request, GtkButtonsType buttons, std::function<void(bool)> done) {
        // The message is passed through "%s", as the function takes a printf format: a text such
        // as "100%d" would otherwise be read as one.
        GtkWidget* dialog = gtk_message_dialog_new(window_, GTK_DIALOG_DESTROY_WITH_PARENT, message_type(request.kind),
                                                   buttons, "%s", request.message.c_str());
        gtk_window_set_title(GTK_WINDOW(dialog),
                             request.title.empty() ? options_.window.title.c_str() : request.title.c_str());
        // The page stays usable while the question is open, so other calls and even further
        // dialogs can come in meanwhile.
        gtk_window_set_modal(GTK_WINDOW(dialog), FALSE);
        gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
        // The callback must outlive this function. The signal connection owns it and deletes it in
        // the notify function below, however the dialog ends.
        auto* answer = new std::function<void(bool)>(std::move(done));
        g_signal_connect_data(
            dialog, "response", G_CALLBACK(+[](GtkDialog* d, gint response, gpointer data) {
                auto* answer = static_cast<std::function<void(bool)>*>(data);
                // Taken out of the slot before the dialog is destroyed, because that runs the
                // notify function, which answers false if the slot is still full and then deletes
                // it. The local copy survives and is called last.
                auto done = std::move(*answer);
                *answer = nullptr;
                gtk_widget_destroy(GTK_WIDGET(d));
                if (done)
                    done(response == GTK_RESPONSE_OK || response == GTK_RESPONSE_ACCEPT ||
                         response == GTK_RESPONSE_YES);
            }),
            answer,
            +[](gpointer data, GClosure*) {
                // Destroyed without an answer (the window closed first): answer as cancelled.
                auto* answer = static_cast<std::function<void(bool)>*>(data);
                // After a normal response the slot is empty and nothing is called a second time.
                if (*answer) (*answer)(false);
                delete answer;
            },
            GConnectFlags(0));
        gtk_widget_show(dialog);
    }

    // ---- the asset scheme ----

    static void on_scheme_request(WebKitURISchemeRequest* request, gpointer data) {
        auto* self = static_cast<GtkMainWindow*>(data);
        std::string uri = webkit_uri_scheme_request_get_uri(request);
        std::string path;
        if (in_app_origin(uri)) path = uri.substr(kAppOrigin.size());
        ServedAsset answer;
        answer.status = 404;
        if (!path.empty() && self->options_.assets) answer = self->options_.assets(path);
        // The page sees one kind of failure, a load error, whatever status the lookup gave.
        if (answer.status != 200) {
            GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "not found");
            webkit_uri_scheme_request_finish_error(request, error);
            g_error_free(error);
            return;
        }
        std::string type = answer.content_type;
        // "text/html" becomes "text/html; charset=utf-8", since a text without a charset may be
        // decoded by a guess. Types that name one, and types that are not text, stay as they are.
        if (starts_with(type, "text/") && type.find("charset") == std::string::npos) type += "; charset=utf-8";
        // The body moves to the heap and GBytes points into it, so a large asset is not copied
        // again. The string is deleted when the last reference to the bytes goes, which may be
        // after this function returns.
        auto* content = new std::string(std::move(answer.body));
        GBytes* bytes = g_bytes_new_with_free_func(
            content->data(), content->size(), [](gpointer p) { delete static_cast<std::string*>(p); }, content);
        const auto size = static_cast<goffset>(g_bytes_get_size(bytes));
        GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
        WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, size);
        webkit_uri_scheme_response_set_status(response, 200, nullptr);
        webkit_uri_scheme_response_set_content_type(response, type.c_str());
        // The type alone reaches the loader but not the page: a response without header fields answers null for
        // its Content-Type, and WebAssembly's streaming compile refuses it (the module is then fetched twice and
        // compiled only once all of it is in).
        SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
        soup_message_headers_replace(headers, "Content-Type", type.c_str());
        soup_message_headers_set_content_length(headers, size);
        webkit_uri_scheme_response_set_http_headers(response, headers);  // takes the headers
        webkit_uri_scheme_request_finish_with_response(request, response);
        // These release our own references only; the response keeps the stream and the stream
        // keeps the bytes for as long as WebKit reads.
        g_object_unref(response);
        g_object_unref(stream);
        g_bytes_unref(bytes);
    }

    // ---- the bridge ----

    static gboolean on_script_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                                      gpointer data) {
        auto* self = static_cast<GtkMainWindow*>(data);
        self->receive(message, reply);
        return TRUE;
    }

    // Sends bare text through the same error path that answers use. An answer from the router is
    // wrapped in an envelope there, so the page can tell the two apart.
    void refuse(WebKitScriptMessageReply* reply, const char* why) {
        webkit_script_message_reply_return_error_message(reply, why);
    }

    // Takes one message from the page: checks its token and origin, turns it into a CommandCall
    // and hands that to the router, which may answer now or later. Messages that fail the checks
    // are refused before the payload is looked at.
    void receive(JSCValue* message, WebKitScriptMessageReply* reply) {
        if (!jsc_value_is_object(message)) return refuse(reply, "malformed bridge message");
        bool has_token = false, has_cmd = false, has_args = false;
        std::string token = js_string_property(message, "t", &has_token);
        // The page can only be the app's own while navigation away is refused; check both anyway.
        const char* page = webkit_web_view_get_uri(view_);
        // `page` is null while the view has no address yet, and it is tested before
        // in_app_origin() would build a view from it.
        if (!has_token || token != options_.token || !page || !in_app_origin(page))
            return refuse(reply, "bridge call refused");
        std::string name = js_string_property(message, "cmd", &has_cmd);
        if (!has_cmd) return refuse(reply, "malformed bridge message");

        CommandCall call;
        call.name = std::move(name);
        std::string args = js_string_property(message, "args", &has_args);
        JSCValue* bytes = jsc_value_object_get_property(message, "bytes");
        // Text arguments win over bytes if a message has both; with neither, the command gets an
        // empty object, so commands without arguments need not send one.
        if (!has_args && bytes && jsc_value_is_typed_array(bytes)) {
            gsize size = 0;
            auto* p = static_cast<const char*>(jsc_value_typed_array_get_data(bytes, &size));
            // An empty array may have no data pointer, so size and pointer are taken together. The
            // data is copied because the array is released a few lines below.
            call.payload = BytesPayload{std::string(p ? p : "", p ? size : 0)};
        } else {
            call.payload = has_args ? std::move(args) : std::string("{}");
        }
        if (bytes) g_object_unref(bytes);
        // Keeps the window object alive for as long as the call is held, even if the GTK window
        // closes meanwhile.
        call.window = shared_from_this();

        // The reply may come from another thread (a service's queue, a task): answer on the main loop. The
        // envelope travels as the reply's error text, never as a value: WebKit reads a reply value with a
        // JavaScript context of its own, whichever context the value was made in, and a value of any other
        // context corrupts this process's memory (allocator panics, garbled replies). Its context is dropped
        // and made anew when idle, so none of ours can be kept the same. A text needs no context; the bridge
        // script unpacks the envelope from it.
        webkit_script_message_reply_ref(reply);
        // What travels to the main loop. The window is held weakly, so a late answer does not
        // prolong its life.
        struct Pending {
            std::weak_ptr<GtkMainWindow> window;
            WebKitScriptMessageReply* reply;
            std::string envelope;
        };
        std::weak_ptr<GtkMainWindow> weak = weak_from_this();
        // The callback can be copied, and the copies must share one flag.
        auto answered = std::make_shared<std::atomic<bool>>(false);
        call.reply = [weak, reply, answered](CommandReply r) {
            // exchange() returns the old value in one step, so of two threads answering together
            // only one goes on. A second answer would also give back the reply's reference twice.
            if (answered->exchange(true)) return;
            // The envelope is built on the answering thread, which spares the main loop the work
            // on a long reply.
            auto pending = std::make_shared<Pending>(Pending{weak, reply, reply_envelope(std::move(r))});
            run_on_main(nullptr, [pending] {
                // If the window object is gone no text is sent, but the reference taken above is
                // still given back, here on the main loop.
                if (pending->window.lock())
                    webkit_script_message_reply_return_error_message(pending->reply, pending->envelope.c_str());
                webkit_script_message_reply_unref(pending->reply);
            });
        };
        if (!router_) {
            // Without a router the page still gets an answer, so its promise does not hang.
            call.reply(reply_error(not_found_text(call.name)));
            return;
        }
        // Last, because `call` is moved away and a router that answers at once has then finished
        // with the reply already.
        router_(std::move(call));
    }

    // ---- automation and start-up marks ----

    // The driver's session drives the one view there is; it never gets a second one.
    static void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
        WebKitApplicationInfo* info = webkit_application_info_new();
        webkit_application_info_set_name(info, "vexorin-ide");
        // "1.4.2" gives 1, 4 and 2; parts that are absent from the text stay 0.
        unsigned major = 0, minor = 0, micro = 0;
        std::sscanf(std::string(kVersion).c_str(), "%u.%u.%u", &major, &minor, &micro);
        webkit_application_info_set_version(info, major, minor, micro);
        webkit_automation_session_set_application_info(session, info);
        webkit_application_info_unref(info);
        g_signal_connect(session, "create-web-view", G_CALLBACK(&GtkMainWindow::on_automation_view), data);
    }

    static WebKitWebView* on_automation_view(WebKitAutomationSession*, gpointer data) {
        // The same view that build() marked as controlled by automation.
        return static_cast<GtkMainWindow*>(data)->view_;
    }

    // The driver's end of its session closes the window without asking the page.
    static void on_view_close(WebKitWebView*, gpointer data) { static_cast<GtkMainWindow*>(data)->destroy_window(); }

    // Only the known mark names are printed: the line is for the benchmark, never page text.
    static void on_startup_mark(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer) {
        JSCValue* value = webkit_javascript_result_get_js_value(result);
        if (!jsc_value_is_string(value)) return;
        char* name = jsc_value_to_string(value);
        std::string_view mark(name);
        if (mark == "first-paint" || mark == "welcome-painted" || mark == "diagnostics-shown") {
            std::printf("STARTUP %s\n", name);
            std::fflush(stdout);
        }
        g_free(name);
    }

    // ---- navigation ----

    static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                     gpointer) {
        // FALSE leaves responses to WebKit's own handling; the rules below are about where the
        // page goes, and the cast on the next line fits only navigation and new-window decisions.
        if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
        WebKitNavigationAction* action =
            webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
        WebKitURIRequest* request = webkit_navigation_action_get_request(action);
        std::string uri = request ? webkit_uri_request_get_uri(request) : "";
        // Both parts must hold: an app address asked for in a new window is not opened here
        // either.
        if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && allowed_in_view(uri)) {
            webkit_policy_decision_use(decision);
            return TRUE;
        }
        // The decision is settled before the address is handed on, so the view stays where it is
        // whether or not the system opens it.
        webkit_policy_decision_ignore(decision);
        if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
            hand_new_window_to_system(uri);
            return TRUE;
        }
        // Away from the app origin: the page stays; browser-type addresses go to the system.
        Status opened = open_with_system(uri);
        if (!opened.ok()) std::fprintf(stderr, "%s\n", opened.error().c_str());
        return TRUE;
    }

    // A window the page asks for never becomes a web view of its own, which would run pages outside the
    // bridge's rules: a web or mail address goes to the system's browser, anything else is refused.
    static void hand_new_window_to_system(const std::string& uri) {
        // The scheme must be in lower case and complete with its separator; "file:" or an app
        // address matches none of the three and gets the refusal text.
        bool browser_address =
            starts_with(uri, "http://") || starts_with(uri, "https://") || starts_with(uri, "mailto:");
        Status opened = browser_address ? open_with_system(uri) : vx::error(opener_refusal_text(uri));
        if (!opened.ok()) std::fprintf(stderr, "%s\n", opened.error().c_str());
    }

    static bool allowed_in_view(std::string_view uri) {
        if (in_app_origin(uri)) return true;
        // Empty frames and the app's own blobs stay inside the app.
        if (uri == "about:blank" || uri == "about:srcdoc") return true;
        std::string blob = "blob:";
        blob += kAppOrigin;
        blob += '/';
        return starts_with(uri, blob);
    }

    static GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction* action, gpointer) {
        WebKitURIRequest* request = webkit_navigation_action_get_request(action);
        const char* uri = request ? webkit_uri_request_get_uri(request) : nullptr;
        if (uri) hand_new_window_to_system(uri);
        // Null tells WebKit that no new view was made.
        return nullptr;
    }

    static gboolean on_button_press(GtkWidget*, GdkEventButton* event, gpointer data) {
        auto* self = static_cast<GtkMainWindow*>(data);
        // A double click also arrives as its own event type, after the ordinary presses, and is
        // skipped. start_dragging() uses the values kept here when the page asks for a drag.
        if (event->type == GDK_BUTTON_PRESS) {
            self->press_button_ = event->button;
            self->press_x_ = static_cast<gint>(event->x_root);
            self->press_y_ = static_cast<gint>(event->y_root);
            self->press_time_ = event->time;
        }
        // FALSE passes the press on, so the page still gets its click.
        return FALSE;
    }

    static gboolean on_context_menu(WebKitWebView*, WebKitContextMenu*, GdkEvent*, WebKitHitTestResult*, gpointer) {
        return TRUE;  // the page draws its own menus
    }

    static gboolean on_script_dialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer) {
        // alert and confirm are the host's own dialogs (the bridge replaces them); anything else is dismissed
        // rather than stopping the page behind a modal loop.
        (void)dialog;
        return TRUE;
    }

    static gboolean on_configure(GtkWidget*, GdkEventConfigure* event, gpointer data) {
        auto* self = static_cast<GtkMainWindow*>(data);
        // Configure events also come when the window merely moves; comparing sizes keeps those
        // quiet. The start value of -1 matches no real size, so the first event is reported.
        if (event->width != self->last_width_ || event->height != self->last_height_) {
            self->last_width_ = event->width;
            self->last_height_ = event->height;
            self->emit_resized();
        }
        return FALSE;
    }

    static gboolean on_window_state(GtkWidget*, GdkEventWindowState* event, gpointer data) {
        auto* self = static_cast<GtkMainWindow*>(data);
        self->state_ = event->new_window_state;
        // Going to or from maximized or fullscreen is reported even if the size has not changed,
        // so a page can update its buttons. Focus changes and minimizing only update `state_`.
        if (event->changed_mask & (GDK_WINDOW_STATE_MAXIMIZED | GDK_WINDOW_STATE_FULLSCREEN)) self->emit_resized();
        return FALSE;
    }

    void emit_resized() {
        if (!events_) return;
        int w = 0, h = 0;
        // GTK counts in logical pixels, while the event reports device pixels: 1200 by 800 at a
        // scale of 2 is sent as 2400 by 1600.
        gtk_window_get_size(window_, &w, &h);
        int scale = gtk_widget_get_scale_factor(GTK_WIDGET(window_));
        events_->emit("window-resized",
                      "{\"width\":" + std::to_string(w * scale) + ",\"height\":" + std::to_string(h * scale) + "}");
    }

    // ---- closing ----

    static gboolean on_delete(GtkWidget*, GdkEvent*, gpointer data) {
        // TRUE stops GTK from destroying the window while the page is being asked; FALSE lets the
        // default handler destroy it.
        return static_cast<GtkMainWindow*>(data)->close_guard_.request() ? TRUE : FALSE;
    }

    // A page that loads anew guards nothing until it says so.
    static void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
        // Otherwise a request would go to a page that has not yet set up its listener, and the
        // user would have to wait out the limit.
        if (event == WEBKIT_LOAD_STARTED) static_cast<GtkMainWindow*>(data)->close_guard_.disarm();
    }

    void ask_page_to_close() {
        // "null" is the payload as JSON text, as the event has nothing to tell beyond its name.
        if (events_) events_->emit("window-close-requested", "null");
    }

    void destroy_window() {
        // Ends any wait first, so that no limit fires for a window that is going away. A second
        // call finds `window_` null and stops there.
        close_guard_.closing();
        if (window_) gtk_widget_destroy(GTK_WIDGET(window_));
    }

    // Runs for every way of closing. The pointers are cleared first, so later calls see a closed
    // window; then our references to the context and the content manager go, and the main loop is
    // told to end.
    static void on_destroy(GtkWidget*, gpointer data) {
        auto* self = static_cast<GtkMainWindow*>(data);
        self->window_ = nullptr;
        self->view_ = nullptr;
        if (self->context_) {
            g_object_unref(self->context_);
            self->context_ = nullptr;
        }
        if (self->content_) {
            g_object_unref(self->content_);
            self->content_ = nullptr;
        }
        gtk_main_quit();
    }

    WindowHostOptions options_;
    CallRouter router_;
    EventSink* events_ = nullptr;
    WebKitWebContext* context_ = nullptr;
    WebKitUserContentManager* content_ = nullptr;
    WebKitWebView* view_ = nullptr;
    GtkWindow* window_ = nullptr;
    // The last ordinary mouse press, in root coordinates, kept for start_dragging().
    guint press_button_ = 0;
    gint press_x_ = 0, press_y_ = 0;
    guint32 press_time_ = 0;
    int last_width_ = -1, last_height_ = -1;
    // Dialogs still open. Both lists are changed on the main thread only, and shutdown() empties
    // them.
    std::vector<std::shared_ptr<PickJob>> pickers_;
    std::vector<SaveJob> saves_;
    bool shut_down_ = false;
    GdkWindowState state_ = GdkWindowState(0);
    CloseGuard close_guard_;
};

}  // namespace

std::shared_ptr<MainWindow> MainWindow::create(WindowHostOptions options) {
    auto window = std::make_shared<GtkMainWindow>(std::move(options));
    // Building is a step of its own because the object has no shared owner inside its constructor,
    // and the handlers connected here lead to code that asks for one.
    window->build();
    return window;
}

}  // namespace vx::host
