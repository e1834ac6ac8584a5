#include "host/startup.h"

#include <gtk/gtk.h>
#include <pthread.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>
#include <string>

#include "host/event_sink.h"
#include "lib/task_executor.h"
#include "platform/os_error.h"
#include "terminal/shell_command.h"
#include "terminal/terminal_manager.h"

namespace vx::host {

namespace {

constexpr std::size_t kContextStack = 8 * 1024 * 1024;

// The process's fatal-error report: the thread, the source position and the message.
[[noreturn]] void fatal(int line, const std::string& message) {
    std::fprintf(stderr, "thread 'main' failed at src/host/startup.cpp:%d:\n%s\n", line, message.c_str());
    std::fflush(stderr);
    std::_Exit(kStartupFailure);
}

// Empty when the context could not be built.
struct ContextJob {
    std::optional<AppContext> context;
};

void* build_context_thread(void* data) {
    auto* job = static_cast<ContextJob*>(data);
    pthread_setname_np(pthread_self(), "build-context");
    try {
        job->context = build_app_context();
    } catch (const std::exception&) {}
    return nullptr;
}

// Built on a thread with an 8 MiB stack and joined at once; the main thread keeps its own stack small.
AppContext build_context_on_thread() {
    ContextJob job;
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, kContextStack);
    pthread_t thread;
    int rc = pthread_create(&thread, &attr, &build_context_thread, &job);
    pthread_attr_destroy(&attr);
    if (rc != 0) fatal(__LINE__, "unable to create thread with 8MiB stack: " + os_error_text(rc));
    pthread_join(thread, nullptr);
    if (!job.context) {
        std::fprintf(stderr, "the %s application context failed during its creation\n", std::string(kHostName).c_str());
        std::fflush(stderr);
        std::_Exit(kStartupFailure);
    }
    return std::move(*job.context);
}

std::string run_failure(const std::string& description) {
    return "error while running " + std::string(kHostName) + " application: " + description;
}

std::string data_root() {
    // g_get_user_data_dir: $XDG_DATA_HOME, else ~/.local/share.
    return std::string(g_get_user_data_dir()) + "/VexOrinIDE";
}

}  // namespace

AppContext build_app_context() { return AppContext{}; }

std::string webview_data_dir() { return data_root() + "/webview"; }
std::string webview_cache_dir() { return std::string(g_get_user_cache_dir()) + "/VexOrinIDE/webview"; }

int run_window(WindowRunOptions options) {
    // The one piece of shared state, created before any call can arrive.
    std::shared_ptr<TerminalManager> terminals = new_terminal_manager();

    AppContext context = build_context_on_thread();

    int argc = 0;
    char** argv = nullptr;
    if (!gtk_init_check(&argc, &argv)) {
        const char* display = std::getenv("DISPLAY");
        fatal(__LINE__, run_failure(std::string("failed to open display ") +
                                    (display && *display ? display : "(DISPLAY is not set)")));
    }

    MainLoopEventSink events;
    ThreadExecutor executor;
    App app{events, executor, terminals};

    WindowHostOptions window_options;
    window_options.window = context.window;
    window_options.data_dir = webview_data_dir();
    window_options.cache_dir = webview_cache_dir();
    window_options.token = new_launch_token();
    window_options.assets =
        options.assets ? options.assets : AssetSource([](std::string_view path) { return serve_asset(path); });
    window_options.automation = options.automation;
    window_options.report_startup = options.report_startup;
    window_options.on_view_created = options.on_view_created;
    if (g_mkdir_with_parents(window_options.data_dir.c_str(), 0700) != 0)
        fatal(__LINE__, run_failure("cannot create " + window_options.data_dir + ": " + os_error_text(errno)));

    std::shared_ptr<MainWindow> window = MainWindow::create(window_options);
    Router::ExtraHandler extra;
    if (options.extra) extra = [&app, hook = options.extra](CommandCall& call) { return hook(call, app); };
    Router router(app, *window, extra);
    window->set_router([&router](CommandCall call) { router.handle(std::move(call)); });
    window->set_events(&events);
    events.set_deliver([weak = std::weak_ptr<MainWindow>(window)](const std::string& name, const std::string& payload) {
        if (auto w = weak.lock()) w->deliver_event(name, payload);
    });

    window->show();
    gtk_main();
    // The loop has ended: nothing reaches the page any more, and waiting pickers are answered before the
    // executor lets queued calls finish (a save in progress is completed) and joins its threads, all while the
    // services and the router they use are still there.
    events.set_deliver({});
    window->shutdown();
    const bool joined = executor.join(kExitStall);
    // No command line the assistant started outlives the program (its replies go nowhere now).
    terminal::end_shell_commands(*terminals);
    if (!joined) {
        std::fprintf(stderr, "vexorin-ide: ending with a call that did not finish\n");
        std::fflush(nullptr);
        std::_Exit(0);
    }
    while (g_main_context_pending(nullptr)) g_main_context_iteration(nullptr, FALSE);
    return 0;
}

}  // namespace vx::host
