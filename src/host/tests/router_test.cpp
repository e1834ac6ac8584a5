/*
 * Drives the router from a command's name and payload to its answer, with doubles in place of the
 * event sink, the executor and the window. Tests call through the fixture, which gives a command
 * an answer slot of its own; the answer comes within the call or, for a confirm, when the test
 * plays the user and runs the stored callback. Replies are compared as exact JSON text, so a
 * change in an error's wording fails here.
 */
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "host/capabilities.h"
#include "host/plugin_commands.h"
#include "host/router.h"
#include "terminal/terminal_manager.h"
#include "testing/command_doubles.h"

namespace {

using namespace vx::host;
using vx::Listeners;
using vx::Status;

// Keeps emitted events in order, so a test can compare name and payload as a pair.
struct RecordingSink : vx::EventSink {
    std::vector<std::pair<std::string, std::string>> events;
    void emit(std::string n, std::string p) override { events.emplace_back(std::move(n), std::move(p)); }
};
using vx::test::InlineExecutor;

// Stands in for the window: most actions leave a line in `calls`, and the state queries give fixed
// answers except for `maximized`, which a test may set. `pending_confirm` has room for one
// callback, so a second confirm would replace the first.
struct FakeServices : HostServices {
    std::vector<std::string> calls;
    bool maximized = false;
    std::function<void(bool)> pending_confirm;
    std::vector<DialogRequest> dialogs;

    Status record(std::string c) {
        calls.push_back(std::move(c));
        return {};
    }
    Status minimize() override { return record("minimize"); }
    Status maximize() override { return record("maximize"); }
    Status unmaximize() override { return record("unmaximize"); }
    Status toggle_maximize() override { return record("toggle_maximize"); }
    // Fails on purpose, so that a test can see a service's error text come back as the reply's
    // JSON string. It leaves no line in `calls`.
    Status close() override { return vx::error("window already closed"); }
    Status guard_close() override { return record("guard_close"); }
    Status hold_close() override { return record("hold_close"); }
    Status destroy() override { return record("destroy"); }
    bool is_maximized() override { return maximized; }
    bool is_minimized() override { return false; }
    bool is_fullscreen() override { return false; }
    bool is_focused() override { return true; }
    bool is_visible() override { return true; }
    Status start_dragging() override { return record("start_dragging"); }
    Status internal_toggle_maximize() override { return record("internal_toggle_maximize"); }
    Status open_url(const std::string& url) override { return record("open " + url); }
    // A message is answered within the call, as if the user had pressed OK at once; a confirm
    // stays open until the test answers it.
    void message_dialog(DialogRequest r, std::function<void()> done) override {
        dialogs.push_back(std::move(r));
        done();
    }
    void confirm_dialog(DialogRequest r, std::function<void(bool)> done) override {
        dialogs.push_back(std::move(r));
        pending_confirm = std::move(done);
    }
};

// Members are built in the order they are written: `app` takes the sink and the executor, `router`
// takes `app` and `services`. What is passed on must therefore stand above its user.
struct Fixture {
    RecordingSink sink;
    InlineExecutor executor;
    vx::App app{sink, executor, vx::new_terminal_manager()};
    FakeServices services;
    Router router{app, services};
    Listeners listeners;

    struct Answer {
        int count = 0;
        vx::CommandReply reply;
    };
    // Keeps every answer slot alive, since some calls answer later.
    std::vector<std::unique_ptr<Answer>> answers;

    // Sends one command and returns its slot. The slot sits behind a unique_ptr, so the returned
    // reference and the pointer in the callback stay valid when `answers` grows, and an answer
    // that comes later is seen through the same reference.
    Answer& call(std::string name, std::variant<std::string, vx::BytesPayload> payload = std::string("{}")) {
        answers.push_back(std::make_unique<Answer>());
        Answer* a = answers.back().get();
        router.handle(vx::CommandCall{std::move(name), std::move(payload), nullptr,
                                      [a](vx::CommandReply r) {
                                          // Counting shows a missing answer as 0 and a repeated
                                          // one as 2, which the reply alone would not.
                                          ++a->count;
                                          a->reply = std::move(r);
                                      },
                                      &listeners});
        return *a;
    }
};

TEST(Router, AnswersEveryKindOfNameOnce) {
    Fixture f;
    const struct {
        const char* name;
        const char* payload;
        bool ok;
        const char* json;
    } cases[] = {
        {"greet", R"({"name":"岚"})", true, R"("Hello, 岚! You've been greeted from C++!")"},
        {"greet", R"({"name":42})", false,
         R"("invalid args `name` for command `greet`: invalid type: integer `42`, expected a borrowed string")"},
        {"Greet", "{}", false, R"("Command Greet not found")"},
        {"plugin:window|set_size", "{}", false, R"("Command plugin:window|set_size not allowed by ACL")"},
        {"plugin:opener|open_path", R"({"path":"/"})", false,
         R"("Command plugin:opener|open_path not allowed by ACL")"},
        {"plugin:window|minimize", "{}", true, "null"},
        {"plugin:window|close", "{}", false, R"("window already closed")"},
        {"plugin:window|is_maximized", "{}", true, "false"},
        {"plugin:window|is_decorated", "{}", true, "false"},
        {"plugin:window|title", "{}", true, R"("岚枢 VexOrinIDE")"},
        {"plugin:opener|open_url", R"({"url":"https://example.org/"})", true, "null"},
        {"plugin:opener|open_url", R"({"url":"file:///etc/passwd"})", false,
         R"("Not allowed to open url file:///etc/passwd")"},
        {"plugin:opener|open_url", "{}", false,
         R"("invalid args `url` for command `open_url`: command open_url missing required key url")"},
        {"plugin:dialog|message", R"({"message":5})", false,
         R"("invalid args `message` for command `message`: invalid type: integer `5`, expected a string")"},
        {"plugin:menu|new", "{}", false, R"("Command plugin:menu|new is not available on this host")"},
    };
    // One fixture serves the whole table, so the check of the recorded calls after the loop covers
    // all rows together. A refused row that still reached a service would leave an extra entry
    // there.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.payload);
        auto& a = f.call(c.name, std::string(c.payload));
        EXPECT_EQ(a.count, 1);
        EXPECT_EQ(a.reply.ok, c.ok);
        EXPECT_EQ(a.reply.json, c.json);
    }
    // Only the allowed window and opener calls reached the services.
    EXPECT_EQ(f.services.calls, (std::vector<std::string>{"minimize", "open https://example.org/"}));
}

TEST(Router, BytesPayloadToAHostServiceIsAnArgumentError) {
    Fixture f;
    auto& a = f.call("plugin:opener|open_url", vx::BytesPayload{"https://x"});
    EXPECT_FALSE(a.reply.ok);
    EXPECT_EQ(
        a.reply.json,
        R"("invalid args `url` for command `open_url`: command open_url expected a value for key url but the IPC call used a bytes payload")");
}

TEST(Router, ConfirmAnswersWhenTheDialogCloses) {
    Fixture f;
    auto& a = f.call("plugin:dialog|confirm", R"({"message":"删除？","title":"确认","kind":"warning"})");
    EXPECT_EQ(a.count, 0);
    ASSERT_EQ(f.services.dialogs.size(), 1u);
    EXPECT_EQ(f.services.dialogs[0].message, "删除？");
    EXPECT_EQ(f.services.dialogs[0].kind, "warning");
    // Other calls are served while it is open.
    EXPECT_EQ(f.call("greet", R"({"name":""})").count, 1);
    // Plays the user pressing OK; the reply lands in the slot that was handed out when the dialog
    // opened.
    f.services.pending_confirm(true);
    EXPECT_EQ(a.count, 1);
    EXPECT_EQ(a.reply.json, "true");
}

TEST(Router, ListenUnlistenAndEmit) {
    Fixture f;
    auto& id1 = f.call("plugin:event|listen", R"({"event":"terminal-output","handler":7})");
    auto& id2 = f.call("plugin:event|listen", R"({"event":"window-resized"})");
    ASSERT_TRUE(id1.reply.ok);
    // unlisten names a registration by its id, so two of them must not share one. The reply's JSON
    // is the bare number and goes into the next request as it stands.
    EXPECT_NE(id1.reply.json, id2.reply.json);
    EXPECT_TRUE(f.listeners.wants("terminal-output"));
    f.call("plugin:event|unlisten", R"({"event":"terminal-output","eventId":)" + id1.reply.json + "}");
    EXPECT_FALSE(f.listeners.wants("terminal-output"));
    EXPECT_TRUE(f.listeners.wants("window-resized"));

    EXPECT_TRUE(f.call("plugin:event|emit", R"({"event":"x","payload":{"a":[1,2]}})").reply.ok);
    ASSERT_EQ(f.sink.events.size(), 1u);
    EXPECT_EQ(f.sink.events[0], (std::pair<std::string, std::string>{"x", R"({"a":[1,2]})"}));

    // -1 is an integer but lies outside u32, hence "invalid value" here where a wrong kind of
    // argument gives "invalid type".
    auto& bad = f.call("plugin:event|unlisten", R"({"event":"x","eventId":-1})");
    EXPECT_EQ(bad.reply.json,
              R"("invalid args `eventId` for command `unlisten`: invalid value: integer `-1`, expected u32")");
}

TEST(Router, EveryHostCommandRowIsGrantedOnce) {
    FakeServices services;
    std::set<std::string_view> names;
    for (const auto& row : plugin_command_table(services)) {
        SCOPED_TRACE(std::string(row.name));
        EXPECT_TRUE(is_allowed(row.name));
        // insert() reports false for a name that is already in the set, which is how a duplicate
        // row shows up.
        EXPECT_TRUE(names.insert(row.name).second);
    }
}

}  // namespace
