// The peer of the start-up benchmark: the least a GTK program needs to show a page in WebKitGTK — one
// window, one web view — printing "MARK " and the text of each message the page's scripts post to it.
//   bench-startup-bare-webview file:///…/index.html   the page from a file address ("first-script", "first-paint")
//   bench-startup-bare-webview FOLDER                 the built page of FOLDER over a URI scheme of its own, as the
//                                                     product serves it, without the product's native side (its
//                                                     start-up marks, "first-paint", "welcome-painted", …)
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstring>
#include <string>

static void on_message(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer) {
    char* text = jsc_value_to_string(webkit_javascript_result_get_js_value(result));
    std::printf("MARK %s\n", text);
    std::fflush(stdout);
    g_free(text);
}

static const char* type_of(const std::string& path) {
    static const struct {
        const char* ext;
        const char* type;
    } kTypes[] = {{".html", "text/html; charset=utf-8"},
                  {".js", "text/javascript; charset=utf-8"},
                  {".css", "text/css; charset=utf-8"},
                  {".wasm", "application/wasm"},
                  {".gz", "application/gzip"},
                  {".json", "application/json"},
                  {".svg", "image/svg+xml"},
                  {".png", "image/png"},
                  {".woff2", "font/woff2"},
                  {".ttf", "font/ttf"},
                  {".vx", "text/plain; charset=utf-8"}};
    for (const auto& t : kTypes)
        if (path.size() >= std::strlen(t.ext) &&
            path.compare(path.size() - std::strlen(t.ext), std::string::npos, t.ext) == 0)
            return t.type;
    return "application/octet-stream";
}

// Each request answered from the folder with the whole file in memory, as the product answers from its table.
static void on_scheme_request(WebKitURISchemeRequest* request, gpointer folder) {
    std::string path = webkit_uri_scheme_request_get_path(request);
    if (path.empty() || path == "/") path = "/index.html";
    gchar* file = g_build_filename(static_cast<const char*>(folder), path.c_str(), nullptr);
    gchar* content = nullptr;
    gsize size = 0;
    const bool found = path.find("..") == std::string::npos && g_file_get_contents(file, &content, &size, nullptr);
    g_free(file);
    if (!found) {
        GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "not found");
        webkit_uri_scheme_request_finish_error(request, error);
        g_error_free(error);
        return;
    }
    GInputStream* stream = g_memory_input_stream_new_from_data(content, static_cast<gssize>(size), g_free);
    // With header fields, so that the page sees the type (WebAssembly's streaming compile needs it).
    WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, static_cast<gint64>(size));
    webkit_uri_scheme_response_set_content_type(response, type_of(path));
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_replace(headers, "Content-Type", type_of(path));
    soup_message_headers_set_content_length(headers, static_cast<goffset>(size));
    webkit_uri_scheme_response_set_http_headers(response, headers);
    webkit_uri_scheme_request_finish_with_response(request, response);
    g_object_unref(response);
    g_object_unref(stream);
}

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench-startup-bare-webview file:///…/index.html | FOLDER\n");
        return 2;
    }
    gtk_init(&argc, &argv);
    const bool folder = g_file_test(argv[1], G_FILE_TEST_IS_DIR);
    if (folder) {
        WebKitWebContext* context = webkit_web_context_get_default();
        webkit_web_context_register_uri_scheme(context, "bench", on_scheme_request, argv[1], nullptr);
        WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
        webkit_security_manager_register_uri_scheme_as_secure(security, "bench");
        webkit_security_manager_register_uri_scheme_as_cors_enabled(security, "bench");
    }
    WebKitUserContentManager* content = webkit_user_content_manager_new();
    for (const char* channel : {"bench", "vexorinStartup"}) {
        webkit_user_content_manager_register_script_message_handler(content, channel);
        g_signal_connect(content, (std::string("script-message-received::") + channel).c_str(), G_CALLBACK(on_message),
                         nullptr);
    }
    GtkWidget* view = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "user-content-manager", content, nullptr));
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window), 1280, 800);
    gtk_window_set_decorated(GTK_WINDOW(window), FALSE);
    gtk_container_add(GTK_CONTAINER(window), view);
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
    gtk_widget_show_all(window);
    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), folder ? "bench://page/index.html" : argv[1]);
    gtk_main();
    return 0;
}
