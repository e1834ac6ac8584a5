/*
 * Checks command dispatch from the call to its reply: a name and a payload go in, the arguments
 * are decoded against the row's declarations, the handler runs, and a callback receives an ok flag
 * and JSON. Table-driven tests send their calls through Harness and check(), which expect the
 * reply before the call returns; tests about waiting build a ThreadExecutor and watch futures
 * instead. Rows come either from small tables made for one test or from the real command_table(),
 * whose path kinds, queues and names are checked as well. The TaskExecutor tests drive the threads
 * directly, for blocking, order and both outcomes of join.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>

#include "lib/command.h"
#include "lib/task_executor.h"
#include "terminal/terminal_manager.h"
#include "testing/command_doubles.h"

namespace {

using vx::test::InlineExecutor;
using vx::test::NullSink;

// A window whose zoom calls are recorded and whose folder picker waits until the test answers for the user.
struct ScriptedWindow : vx::Window {
    std::vector<double> zooms;
    // While this is not empty, set_zoom fails with it and records nothing.
    std::string zoom_failure;
    // Guards picker_open and answer, which the picker's thread and the test's thread share. The
    // zoom members are used without it, so zoom calls have to stay on the test's own thread.
    std::mutex mutex;
    std::condition_variable changed;
    bool picker_open = false;
    // The outer optional tells whether the user has answered at all; the inner one is the chosen
    // folder, or nothing when the picker was cancelled.
    std::optional<std::optional<std::string>> answer;

    vx::Status set_zoom(double f) override {
        if (!zoom_failure.empty()) return vx::error(zoom_failure);
        zooms.push_back(f);
        return {};
    }
    std::optional<std::string> pick_folder() override {
        std::unique_lock lock(mutex);
        picker_open = true;
        changed.notify_all();
        // Waits for the answer to exist rather than for a notification, so an answer given before
        // the picker opens is not lost. The lock is released during the wait, which lets
        // user_answers() in.
        changed.wait(lock, [&] { return answer.has_value(); });
        picker_open = false;
        // The answer stays set, so a second pick on the same window would return it again without
        // waiting.
        return *answer;
    }
    void wait_until_picker_open() {
        std::unique_lock lock(mutex);
        // A failed ASSERT only leaves this helper: after ten seconds without a picker the test is
        // marked as failed, but its caller goes on.
        ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(10), [&] { return picker_open; }));
    }
    void user_answers(std::optional<std::string> folder) {
        std::lock_guard lock(mutex);
        answer = std::move(folder);
        changed.notify_all();
    }
};

// What one call led to: `handled` is the dispatcher's return value, `answered` tells whether the
// reply callback ran. A name without a row leaves both false.
struct Answer {
    bool handled = false;
    bool answered = false;
    vx::CommandReply reply;
};

// A complete host for one test, built in declaration order: `app` is constructed from `sink` and
// `executor`, so both have to stay above it.
struct Harness {
    NullSink sink;
    InlineExecutor executor;
    vx::App app{sink, executor, vx::new_terminal_manager()};
    std::shared_ptr<ScriptedWindow> window = std::make_shared<ScriptedWindow>();

    // Sends one call and collects its outcome. Without a table it goes through command_dispatcher
    // to the real commands, with one through dispatch_call to the given rows.
    Answer call(std::string name, std::variant<std::string, vx::BytesPayload> payload,
                const std::vector<vx::CommandRow>* table = nullptr, bool from_window = true) {
        Answer a;
        // The callback writes into the local `a` by reference, so this helper suits only calls
        // that are answered before it returns. Tests with later answers keep them in shared state
        // instead.
        vx::CommandCall c{std::move(name), std::move(payload), from_window ? window : nullptr, [&](vx::CommandReply r) {
                              EXPECT_FALSE(a.answered) << "answered twice";
                              a.answered = true;
                              a.reply = std::move(r);
                          }};
        a.handled = table ? vx::dispatch_call(app, *table, std::move(c)) : vx::command_dispatcher(app, std::move(c));
        return a;
    }
};

// One call and its expected reply, held as plain pointers. Text built at run time has to outlive
// the check; temporaries passed within the check() call itself live until that call is over.
struct Case {
    const char* command;
    const char* payload;
    bool ok;
    const char* json;  // the reply value, or the rejection text as a JSON string
};

// The two ASSERTs end the check early, so a call without an answer is reported once and its empty
// reply is not compared. The trace adds the command and payload to a failure, since many cases
// share these lines.
void check(Harness& h, const Case& c, const std::vector<vx::CommandRow>* table = nullptr) {
    SCOPED_TRACE(std::string(c.command) + " " + c.payload);
    const Answer a = h.call(c.command, std::string(c.payload), table);
    ASSERT_TRUE(a.handled);
    ASSERT_TRUE(a.answered);
    EXPECT_EQ(a.reply.ok, c.ok);
    EXPECT_EQ(a.reply.json, c.json);
}

// One row per payload kind, each answering the value it decoded (null for none).
std::vector<vx::CommandRow> echo_rows() {
    using vx::ArgKind;
    using vx::CallArgs;
    // The accessor has to fit the declared kind: text() serves the required text and path kinds,
    // optional_text() their optional forms. A mismatch is answered as a fault of the row, which
    // another test covers.
    return {
        {"text", {{"v", ArgKind::Text}}, [](CallArgs& a) { return vx::reply(a.text("v")); }},
        {"borrowed", {{"v", ArgKind::BorrowedText}}, [](CallArgs& a) { return vx::reply(a.text("v")); }},
        {"opt_text", {{"v", ArgKind::OptionalText}}, [](CallArgs& a) { return vx::reply(a.optional_text("v")); }},
        {"path", {{"v", ArgKind::Path}}, [](CallArgs& a) { return vx::reply(a.text("v")); }},
        {"opt_path", {{"v", ArgKind::OptionalPath}}, [](CallArgs& a) { return vx::reply(a.optional_text("v")); }},
        {"repo_path", {{"v", ArgKind::RepoPath}}, [](CallArgs& a) { return vx::reply(a.text("v")); }},
        {"opt_repo_path",
         {{"v", ArgKind::OptionalRepoPath}},
         [](CallArgs& a) { return vx::reply(a.optional_text("v")); }},
        {"f64", {{"v", ArgKind::F64}}, [](CallArgs& a) { return vx::reply(a.f64("v")); }},
        {"u16", {{"v", ArgKind::U16}}, [](CallArgs& a) { return vx::reply(a.u16("v")); }},
        {"u32", {{"v", ArgKind::U32}}, [](CallArgs& a) { return vx::reply(a.u32("v")); }},
        {"raw",
         {{"v", ArgKind::RawJson}},
         [](CallArgs& a) {
             // The member is already JSON, so it becomes the reply as it stands; writing it as a
             // text value would put quotes around it.
             return vx::CommandReply{true, a.raw_json("v")};
         }},
        {"opt_u32", {{"v", ArgKind::OptionalU32}}, [](CallArgs& a) { return vx::reply(a.optional_u32("v")); }},
        {"opt_count", {{"v", ArgKind::OptionalCount}}, [](CallArgs& a) { return vx::reply(a.optional_count("v")); }},
        {"opt_bool", {{"v", ArgKind::OptionalBool}}, [](CallArgs& a) { return vx::reply(a.optional_bool("v")); }},
    };
}

TEST(Dispatcher, DecodesEveryArgumentKindWithTheExactRejectionTexts) {
    const auto rows = echo_rows();
    // The texts separate two failures. An integer out of range is an invalid value (65536 for u16,
    // -1 for u32), while another JSON kind is an invalid type. A number written with a fraction or
    // an exponent counts as floating point even when it is whole, so 80.0 and 1e2 fail for u16.
    // 18446744073709551615 is 2^64 - 1, the largest count; one more no longer fits an integer, is
    // read as floating point and so fails by type instead of by range.
    const Case cases[] = {
        {"text", R"({"v":"路径 \"x\""})", true, R"("路径 \"x\"")"},
        {"text", R"({})", false, R"("invalid args `v` for command `text`: command text missing required key v")"},
        {"text", R"({"v":null})", false,
         R"("invalid args `v` for command `text`: invalid type: null, expected a string")"},
        {"text", R"({"v":5})", false,
         R"("invalid args `v` for command `text`: invalid type: integer `5`, expected a string")"},
        {"text", R"({"v":-5.5})", false,
         R"("invalid args `v` for command `text`: invalid type: floating point `-5.5`, expected a string")"},
        {"text", R"({"v":true})", false,
         R"("invalid args `v` for command `text`: invalid type: boolean `true`, expected a string")"},
        {"text", R"({"v":["a"]})", false,
         R"("invalid args `v` for command `text`: invalid type: sequence, expected a string")"},
        {"text", R"({"v":{}})", false,
         R"("invalid args `v` for command `text`: invalid type: map, expected a string")"},
        {"text", R"({"V":"x"})", false,
         R"("invalid args `v` for command `text`: command text missing required key v")"},
        {"borrowed", R"({"v":42})", false,
         R"("invalid args `v` for command `borrowed`: invalid type: integer `42`, expected a borrowed string")"},
        {"opt_text", R"({})", true, "null"},
        {"opt_text", R"({"v":null})", true, "null"},
        {"opt_text", R"({"v":""})", true, R"("")"},
        {"opt_text", R"({"v":5})", false,
         R"("invalid args `v` for command `opt_text`: invalid type: integer `5`, expected a string")"},
        {"path", R"({"v":"/项目/a.vx"})", true, R"("/项目/a.vx")"},
        {"path", R"({"v":5})", false,
         R"("invalid args `v` for command `path`: invalid type: integer `5`, expected a string")"},
        {"path", R"({"v":"/etc/hostname\u0000.vx"})", false,
         R"("invalid args `v` for command `path`: invalid value: string \"/etc/hostname\\u0000.vx\", expected a path without NUL bytes")"},
        {"path", R"({"v":"../../etc/passwd"})", false,
         R"("invalid args `v` for command `path`: invalid value: string \"../../etc/passwd\", expected an absolute path")"},
        {"path", R"({"v":""})", false,
         R"("invalid args `v` for command `path`: invalid value: string \"\", expected an absolute path")"},
        {"path", R"({"v":"~/x"})", false,
         R"("invalid args `v` for command `path`: invalid value: string \"~/x\", expected an absolute path")"},
        {"opt_path", R"({"v":"rel"})", false,
         R"("invalid args `v` for command `opt_path`: invalid value: string \"rel\", expected an absolute path")"},
        {"opt_path", R"({"v":null})", true, "null"},
        // Paths inside a repository are relative to its working folder.
        {"repo_path", R"({"v":"src/a.vx"})", true, R"("src/a.vx")"},
        {"repo_path", R"({"v":"a\u0000"})", false,
         R"("invalid args `v` for command `repo_path`: invalid value: string \"a\\u0000\", expected a path without NUL bytes")"},
        {"opt_repo_path", R"({})", true, "null"},
        {"opt_repo_path", R"({"v":"x"})", true, R"("x")"},
        {"opt_path", R"({"v":"\u0000"})", false,
         R"("invalid args `v` for command `opt_path`: invalid value: string \"\\u0000\", expected a path without NUL bytes")"},
        {"f64", R"({"v":2})", true, "2.0"},
        {"f64", R"({"v":-1.5})", true, "-1.5"},
        {"f64", R"({"v":18446744073709551615})", true, "1.8446744073709552e+19"},
        {"f64", R"({"v":"2"})", false,
         R"("invalid args `v` for command `f64`: invalid type: string \"2\", expected f64")"},
        {"f64", R"({"v":null})", false, R"("invalid args `v` for command `f64`: invalid type: null, expected f64")"},
        {"f64", R"({})", false, R"("invalid args `v` for command `f64`: command f64 missing required key v")"},
        {"u16", R"({"v":0})", true, "0"},
        {"u16", R"({"v":65535})", true, "65535"},
        {"u16", R"({"v":65536})", false,
         R"("invalid args `v` for command `u16`: invalid value: integer `65536`, expected u16")"},
        {"u16", R"({"v":-1})", false,
         R"("invalid args `v` for command `u16`: invalid value: integer `-1`, expected u16")"},
        {"u16", R"({"v":80.5})", false,
         R"("invalid args `v` for command `u16`: invalid type: floating point `80.5`, expected u16")"},
        {"u16", R"({"v":80.0})", false,
         R"("invalid args `v` for command `u16`: invalid type: floating point `80.0`, expected u16")"},
        {"u16", R"({"v":1e2})", false,
         R"("invalid args `v` for command `u16`: invalid type: floating point `100.0`, expected u16")"},
        {"u16", R"({"v":"80"})", false,
         R"("invalid args `v` for command `u16`: invalid type: string \"80\", expected u16")"},
        {"u16", R"({"v":null})", false, R"("invalid args `v` for command `u16`: invalid type: null, expected u16")"},
        {"u32", R"({"v":4294967295})", true, "4294967295"},
        {"u32", R"({})", false, R"("invalid args `v` for command `u32`: command u32 missing required key v")"},
        {"u32", R"({"v":-1})", false,
         R"("invalid args `v` for command `u32`: invalid value: integer `-1`, expected u32")"},
        {"u32", R"({"v":"1"})", false,
         R"("invalid args `v` for command `u32`: invalid type: string \"1\", expected u32")"},
        {"raw", R"({"v":{"a":[1,2.5,"中"]}})", true, R"({"a":[1,2.5,"中"]})"},
        {"raw", R"({})", true, "null"},
        {"opt_u32", R"({"v":4294967295})", true, "4294967295"},
        {"opt_u32", R"({"v":null})", true, "null"},
        {"opt_u32", R"({"v":4294967296})", false,
         R"("invalid args `v` for command `opt_u32`: invalid value: integer `4294967296`, expected u32")"},
        {"opt_u32", R"({"v":-1})", false,
         R"("invalid args `v` for command `opt_u32`: invalid value: integer `-1`, expected u32")"},
        {"opt_u32", R"({"v":false})", false,
         R"("invalid args `v` for command `opt_u32`: invalid type: boolean `false`, expected u32")"},
        {"opt_count", R"({"v":18446744073709551615})", true, "18446744073709551615"},
        {"opt_count", R"({})", true, "null"},
        {"opt_count", R"({"v":-1})", false,
         R"("invalid args `v` for command `opt_count`: invalid value: integer `-1`, expected usize")"},
        {"opt_count", R"({"v":18446744073709551616})", false,
         R"("invalid args `v` for command `opt_count`: invalid type: floating point `1.8446744073709552e+19`, expected usize")"},
        {"opt_bool", R"({"v":true})", true, "true"},
        {"opt_bool", R"({"v":null})", true, "null"},
        {"opt_bool", R"({"v":"true"})", false,
         R"("invalid args `v` for command `opt_bool`: invalid type: string \"true\", expected a boolean")"},
        {"opt_bool", R"({"v":0})", false,
         R"("invalid args `v` for command `opt_bool`: invalid type: integer `0`, expected a boolean")"},
        // An array payload: every required argument is missing, every optional one none.
        {"text", R"(["x"])", false, R"("invalid args `v` for command `text`: command text missing required key v")"},
        {"opt_u32", R"([7])", true, "null"},
        // Members no argument reads, host-supplied names included, change nothing.
        {"text", R"({"v":"x","window":1,"app":null,"state":{},"extra":[1,{"v":2}]})", true, R"("x")"},
    };
    Harness h;
    for (const auto& c : cases) check(h, c, &rows);

    // A bytes payload fails every payload argument, optional ones included.
    for (const char* name : {"text", "opt_bool"}) {
        // With an object payload, opt_bool would answer null for a missing `v`; with bytes there
        // is no object to look in, so both names get the same rejection.
        const Answer a = h.call(name, vx::BytesPayload{"\x01\x02"}, &rows);
        EXPECT_FALSE(a.reply.ok);
        EXPECT_EQ(a.reply.json, std::string("\"invalid args `v` for command `") + name + "`: command " + name +
                                    " expected a value for key v but the IPC call used a bytes payload\"");
    }
}

TEST(Dispatcher, TableRowsRejectBadArgumentsBeforeTheirServiceRuns) {
    // These go to the real rows, because check() gets no table. The exact text proves which
    // argument stopped the call: cols 70000 exceeds the u16 limit of 65535, and 24.0 is refused
    // although its value is whole. Keys match by their exact spelling, so `old_path` does not
    // stand in for `oldPath`. The two accepted greet calls show that an empty string is a valid
    // text argument.
    const Case cases[] = {
        {"git_status", R"({"path":5})", false,
         R"("invalid args `path` for command `git_status`: invalid type: integer `5`, expected a string")"},
        {"git_status", R"({})", false,
         R"("invalid args `path` for command `git_status`: command git_status missing required key path")"},
        {"read_file_content", R"({"path":null})", false,
         R"("invalid args `path` for command `read_file_content`: invalid type: null, expected a string")"},
        {"resize_terminal", R"({"id":"t","cols":70000,"rows":24})", false,
         R"("invalid args `cols` for command `resize_terminal`: invalid value: integer `70000`, expected u16")"},
        {"resize_terminal", R"({"id":"t","cols":80,"rows":24.0})", false,
         R"("invalid args `rows` for command `resize_terminal`: invalid type: floating point `24.0`, expected u16")"},
        // The first failing argument in declaration order is the one named.
        {"resize_terminal", R"({"cols":-1})", false,
         R"("invalid args `id` for command `resize_terminal`: command resize_terminal missing required key id")"},
        {"set_zoom", R"({"scaleFactor":"2"})", false,
         R"("invalid args `scaleFactor` for command `set_zoom`: invalid type: string \"2\", expected f64")"},
        {"set_zoom", R"({"scaleFactor":null})", false,
         R"("invalid args `scaleFactor` for command `set_zoom`: invalid type: null, expected f64")"},
        {"greet", R"({"name":42})", false,
         R"("invalid args `name` for command `greet`: invalid type: integer `42`, expected a borrowed string")"},
        {"git_log", R"({"path":"/p","limit":4294967296})", false,
         R"("invalid args `limit` for command `git_log`: invalid value: integer `4294967296`, expected u32")"},
        {"search_code_index", R"({"projectPath":"/p","query":"q","maxResults":-1})", false,
         R"("invalid args `maxResults` for command `search_code_index`: invalid value: integer `-1`, expected usize")"},
        {"git_diff", R"({"path":"/p","staged":"yes"})", false,
         R"("invalid args `staged` for command `git_diff`: invalid type: string \"yes\", expected a boolean")"},
        {"rename_path", R"({"old_path":"/a","newPath":"/b"})", false,
         R"("invalid args `oldPath` for command `rename_path`: command rename_path missing required key oldPath")"},
        {"greet", R"({"name":"abc"})", true, R"("Hello, abc! You've been greeted from C++!")"},
        {"greet", R"({"name":""})", true, R"("Hello, ! You've been greeted from C++!")"},
    };
    Harness h;
    for (const auto& c : cases) check(h, c);
    // Both set_zoom cases stopped at decoding; an accepted factor would have been recorded here.
    EXPECT_TRUE(h.window->zooms.empty());
}

TEST(Dispatcher, SetZoomPassesTheFactorOnAndAnswersTheWindowsFailure) {
    Harness h;
    check(h, {"set_zoom", R"({"scaleFactor":1.5})", true, "null"});
    check(h, {"set_zoom", R"({"scaleFactor":1})", true, "null"});
    // A `window` member in the payload does not choose the window: 7.25 still reaches the one that
    // came with the call.
    check(h, {"set_zoom", R"({"scaleFactor":7.25,"window":"other"})", true, "null"});
    // The JSON integer 1 arrives as 1.0, and the factors are kept in the order of the calls.
    EXPECT_EQ(h.window->zooms, (std::vector<double>{1.5, 1.0, 7.25}));

    // From here on the window refuses before it records, and its text has to come back as the
    // rejection without any prefix.
    h.window->zoom_failure = "runtime error: no web view";
    check(h, {"set_zoom", R"({"scaleFactor":2})", false, R"("runtime error: no web view")"});

    // A caller that is not a window's main web view is rejected with the host's own text, unwrapped.
    const Answer a = h.call("set_zoom", std::string(R"({"scaleFactor":2})"), nullptr, /*from_window=*/false);
    // The harness passed a null window here, and the command has to turn that into an ordinary
    // rejection.
    EXPECT_FALSE(a.reply.ok);
    EXPECT_EQ(a.reply.json, R"("the calling webview is not the main webview of a window")");
}

TEST(Dispatcher, NamesMatchExactlyOrAreLeftUnanswered) {
    Harness h;
    // Near misses of real names: another case, a hyphen for the underscore, a space at either end,
    // a missing letter, nothing at all, and a prefix in front.
    for (const char* name :
         {"Greet", "git-status", "Run_shell_command", "greet ", " greet", "gree", "", "plugin:greet"}) {
        SCOPED_TRACE(name);
        // The payload would satisfy greet, so only the name can be the reason that no row takes
        // the call.
        const Answer a = h.call(name, std::string(R"({"name":"x"})"));
        // A miss is reported through the return value alone. The callback must stay uncalled, or a
        // caller that passes unhandled names on would see two answers.
        EXPECT_FALSE(a.handled);
        EXPECT_FALSE(a.answered);
    }
}

// Throws when it is converted to text, so the failure arises while the reply is being written and
// not in a handler's own work.
struct Unwritable {
    operator std::string_view() const { throw std::length_error("text too long"); }
};

TEST(Dispatcher, RepliesCarryValuesNothingOrTheErrorTextUnchanged) {
    using vx::CallArgs;
    // Covers the ways a handler can end: an empty Status, a Status with an error, a Result with a
    // value, a value that cannot be written, and an exception.
    const std::vector<vx::CommandRow> rows = {
        {"nothing", {}, [](CallArgs&) { return vx::reply(vx::Status{}); }},
        {"fails", {}, [](CallArgs&) { return vx::reply(vx::Status{vx::error("文件已存在: \"/a\"")}); }},
        {"value_or_error",
         {},
         [](CallArgs&) {
             return vx::reply(vx::Result<std::vector<std::string>>({"a", "b"}));
         }},
        {"unwritable", {}, [](CallArgs&) { return vx::reply(Unwritable{}); }},
        {"throws", {}, [](CallArgs&) -> vx::CommandReply { throw std::runtime_error("disk on fire"); }},
    };
    // Success without a value reads as null, and a Result gives its bare value with nothing around
    // it. Error texts pass unchanged, with only the quoting JSON needs. A failure while writing
    // gets the prefix `JSON error: `, whereas an exception from the handler is answered with its
    // what() alone.
    const Case cases[] = {
        {"nothing", "{}", true, "null"},
        {"fails", "{}", false, R"("文件已存在: \"/a\"")"},
        {"value_or_error", "{}", true, R"(["a","b"])"},
        {"unwritable", "{}", false, R"("JSON error: text too long")"},
        {"throws", "{}", false, R"("disk on fire")"},
    };
    Harness h;
    for (const auto& c : cases) check(h, c, &rows);
}

TEST(Dispatcher, RowsThatAnswerLaterAnswerOnceAndNameHostCommandsByTheirOwnPart) {
    using vx::CallArgs;
    // The reply handle outlives the handler that received it: rows store it here so that the test
    // can answer after dispatch has returned. Each row that stores one replaces the last.
    vx::Reply kept;
    const std::vector<vx::CommandRow> rows = {
        vx::answers_later("plugin:dialog|later", {vx::text("v")}, [&](CallArgs&, vx::Reply r) { kept = r; }),
        vx::answers_later("twice", {},
                          [](CallArgs&, vx::Reply r) {
                              // The first answer settles the call; the error after it must have no
                              // effect, or the list below would hold two entries.
                              r(vx::reply_nothing());
                              r(vx::reply_error("again"));
                          }),
        vx::answers_later("throws", {},
                          [&](CallArgs&, vx::Reply r) {
                              // Stores the handle before failing, so the test can try to answer a
                              // call that the exception has already settled.
                              kept = r;
                              throw std::runtime_error("dialog failed");
                          }),
    };
    Harness h;
    // Every answer of one call lands in its own list.
    auto call = [&](std::string name, std::string payload) {
        // Shared with the callback, since an answer may come after this lambda has returned. A
        // list rather than a single slot makes a second answer visible as a size of 2.
        auto answers = std::make_shared<std::vector<vx::CommandReply>>();
        EXPECT_TRUE(vx::dispatch_call(h.app, rows,
                                      {std::move(name), std::move(payload), nullptr,
                                       [answers](vx::CommandReply r) { answers->push_back(std::move(r)); }}));
        return answers;
    };
    auto later = call("plugin:dialog|later", R"({"v":"x"})");
    // dispatch_call has already reported the call as handled, although its answer is still open.
    EXPECT_TRUE(later->empty());
    // true is taken and false is dropped, which leaves one entry in the list.
    kept(vx::reply(true));
    kept(vx::reply(false));
    ASSERT_EQ(later->size(), 1u);
    EXPECT_EQ((*later)[0].json, "true");

    // The row is found by its full name, but the rejection names it `later`, the part after the
    // bar.
    auto missing = call("plugin:dialog|later", "{}");
    ASSERT_EQ(missing->size(), 1u);
    EXPECT_EQ((*missing)[0].json, R"("invalid args `v` for command `later`: command later missing required key v")");

    auto twice = call("twice", "{}");
    ASSERT_EQ(twice->size(), 1u);
    EXPECT_EQ((*twice)[0].json, "null");

    auto thrown = call("throws", "{}");
    kept(vx::reply_nothing());  // the late answer of a call that failed is dropped
    ASSERT_EQ(thrown->size(), 1u);
    EXPECT_EQ((*thrown)[0].json, R"("dialog failed")");
}

TEST(Dispatcher, FolderPickerAnswersLaterWhileOtherCallsAreServed) {
    NullSink sink;
    // Real threads are needed: a picker run on this thread would wait for an answer that only this
    // thread can give.
    vx::ThreadExecutor executor;
    vx::App app{sink, executor, vx::new_terminal_manager()};
    auto window = std::make_shared<ScriptedWindow>();

    // Starts a pick and returns the future of its reply. The callback shares ownership of the
    // promise, because the reply arrives after this lambda has ended.
    auto start_pick = [&](std::shared_ptr<vx::Window> w) {
        auto promise = std::make_shared<std::promise<vx::CommandReply>>();
        auto future = promise->get_future();
        EXPECT_TRUE(vx::command_dispatcher(app, {"pick_folder", std::string("{}"), std::move(w),
                                                 [promise](vx::CommandReply r) { promise->set_value(r); }}));
        return future;
    };

    auto picked = start_pick(window);
    window->wait_until_picker_open();
    // The dialog is open; another call is answered at once, on this thread.
    bool greeted = false;
    EXPECT_TRUE(vx::command_dispatcher(
        app, {"greet", std::string(R"({"name":"x"})"), window, [&](vx::CommandReply r) { greeted = r.ok; }}));
    // `greeted` is a plain local read straight after the call, so greet has to be answered on this
    // thread before the dispatcher returns.
    EXPECT_TRUE(greeted);
    // No reply within 50 ms while nobody has answered: the pick is still waiting for the user and
    // did not end early.
    EXPECT_EQ(picked.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);

    window->user_answers("/home/u/项目");
    ASSERT_EQ(picked.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    const auto reply = picked.get();
    EXPECT_TRUE(reply.ok);
    EXPECT_EQ(reply.json, R"("/home/u/项目")");

    // Cancelled: null. A caller without a window is rejected from within the task.
    auto cancelled_window = std::make_shared<ScriptedWindow>();
    // The answer is in place before the pick starts, so the picker returns at once; nullopt stands
    // for a dialog closed without a choice.
    cancelled_window->user_answers(std::nullopt);
    EXPECT_EQ(start_pick(cancelled_window).get().json, "null");
    // get() waits without a limit, so this also needs the refusal to arrive as a reply rather than
    // as a task that ends silently.
    const auto orphan = start_pick(nullptr).get();
    EXPECT_FALSE(orphan.ok);
    EXPECT_EQ(orphan.json, R"("the calling webview is not the main webview of a window")");
}

TEST(TaskExecutor, ABlockedTaskDoesNotHoldUpTheNext) {
    vx::ThreadExecutor executor;
    std::promise<void> release;
    auto released = release.get_future().share();
    std::promise<void> second_ran;
    // Keeps one worker occupied until `release` is set. The task owns its copy of the shared
    // future, so it does not depend on the local one.
    executor.spawn([released] { released.wait(); });
    executor.spawn([&] { second_ran.set_value(); });
    // The first task is still blocked at this point, so success means that the second ran on
    // another worker.
    EXPECT_EQ(second_ran.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready);
    // Lets the first task end, so that the executor's destructor, which joins without a limit, can
    // finish.
    release.set_value();
}

// Wraps `inner` in `depth` arrays: nested(2) gives [[1]]. An object around the result adds one
// more level.
std::string nested(int depth, std::string_view inner = "1") {
    std::string text(static_cast<std::size_t>(depth), '[');
    text += inner;
    text.append(static_cast<std::size_t>(depth), ']');
    return text;
}

TEST(Dispatcher, PayloadsNestedBeyondTheBoundAreRefusedWithoutOverflowingTheStack) {
    const std::string refused = R"("invalid IPC call: JSON nested deeper than 1000 levels")";
    // A reader that recursed once per level without a bound would need a million stack frames for
    // this text.
    const std::string million = nested(1'000'000);
    auto rows = echo_rows();
    rows.push_back({"reads_nothing", {}, [](vx::CallArgs&) { return vx::reply_nothing(); }});
    // The payload object is the first level: 999 arrays inside it reach the bound, 1000 go beyond it.
    const std::string within = nested(999);
    const std::string beyond = nested(1000);
    // Owns its strings, unlike Case, because these payloads are put together at run time.
    struct DeepCase {
        std::string command, payload;
        bool ok;
        std::string json;
    };
    // The third refusal concerns `other`, a member its row never reads: the bound applies to the
    // whole payload once any member is needed. The last row needs none, so a million levels do not
    // matter to it.
    const DeepCase cases[] = {
        {"raw", R"({"v":)" + within + "}", true, within},
        {"raw", R"({"v":)" + beyond + "}", false, refused},
        {"raw", R"({"v":)" + million + "}", false, refused},
        {"text", R"({"other":)" + million + R"(,"v":"x"})", false, refused},
        // A row that reads no member ignores the payload, however deep.
        {"reads_nothing", million, true, "null"},
    };
    Harness h;
    for (const auto& c : cases) check(h, {c.command.c_str(), c.payload.c_str(), c.ok, c.json.c_str()}, &rows);
    // A real command, as the window hands its call on.
    check(h, {"read_file_content", (R"({"path":{"a":)" + million + "}}").c_str(), false, refused.c_str()});
}

// Valid JSON for an argument of `kind`, or nothing for one the call may leave out.
std::optional<std::string> valid_value(vx::ArgKind kind) {
    using vx::ArgKind;
    // A Path has to be absolute while a RepoPath may be relative, hence the two different texts; 1
    // fits f64, u16 and u32 alike. The default leaves out the optional kinds and also RawJson,
    // which reads as null when it is absent.
    switch (kind) {
        case ArgKind::Text:
        case ArgKind::BorrowedText:
        case ArgKind::Path: return R"("/no/such/folder")";
        case ArgKind::RepoPath: return R"("a.vx")";
        case ArgKind::F64:
        case ArgKind::U16:
        case ArgKind::U32: return "1";
        default: return std::nullopt;
    }
}

TEST(Dispatcher, EveryPathArgumentRefusesANulByteAndEveryPathOutsideARepositoryARelativeOne) {
    using vx::ArgKind;
    // Keys that name paths: each must be declared as a path, or a NUL in it would cut the path short; only a file
    // inside a repository is named relative to it.
    const std::set<std::string_view> path_keys = {"path",    "projectPath", "filePath", "oldPath",
                                                  "newPath", "src",         "dest",     "cwd"};
    const std::set<std::string_view> repo_path_keys = {"filePath"};
    Harness h;
    int checked = 0;
    // Walks each argument of each real command, so a newly added row is covered without a change
    // here, as long as its path keys are in the sets above.
    for (const auto& row : vx::command_table()) {
        for (std::size_t i = 0; i < row.args.size(); ++i) {
            const vx::ArgSpec& arg = row.args[i];
            const bool in_repo = arg.kind == ArgKind::RepoPath || arg.kind == ArgKind::OptionalRepoPath;
            const bool is_path = in_repo || arg.kind == ArgKind::Path || arg.kind == ArgKind::OptionalPath;
            SCOPED_TRACE(std::string(row.name) + " " + std::string(arg.key));
            // Works in both directions: a listed key declared as plain text fails, and so does a
            // path kind under a key that is not listed. A new path key therefore has to be added
            // to the set.
            EXPECT_EQ(is_path, path_keys.contains(arg.key));
            // filePath has to be a repository path wherever it appears, and no other key may be
            // one.
            EXPECT_EQ(in_repo, repo_path_keys.contains(arg.key));
            if (!is_path) continue;
            // The arguments before it are valid, so this one is the first to fail; nothing runs.
            std::string valid_before = "{";
            // If one Path keyed `path` comes first, this builds {"path":"/no/such/folder", and its
            // trailing comma joins the member under test. Arguments that may be absent add
            // nothing.
            for (std::size_t j = 0; j < i; ++j) {
                if (auto v = valid_value(row.args[j].kind))
                    valid_before += "\"" + std::string(row.args[j].key) + "\":" + *v + ",";
            }
            // The start that both rejections share. Only the opening quote of the JSON text is
            // here; the closing one comes with the ending added at each check.
            const std::string refused = "\"invalid args `" + std::string(arg.key) + "` for command `" +
                                        std::string(row.name) + R"(`: invalid value: string )";
            const std::string with_nul = valid_before + "\"" + std::string(arg.key) + R"(":"/tmp/x.txt\u0000.vx"})";
            check(h, {std::string(row.name).c_str(), with_nul.c_str(), false,
                      (refused + R"(\"/tmp/x.txt\\u0000.vx\", expected a path without NUL bytes")").c_str()});
            if (!in_repo) {
                const std::string relative = valid_before + "\"" + std::string(arg.key) + R"(":"../../etc/passwd"})";
                check(h, {std::string(row.name).c_str(), relative.c_str(), false,
                          (refused + R"(\"../../etc/passwd\", expected an absolute path")").c_str()});
            }
            ++checked;
        }
    }
    // Counts path arguments, not commands. Without this floor the test would also pass if the
    // table were empty or the loop skipped almost everything.
    EXPECT_GE(checked, 45);
}

TEST(Dispatcher, EveryCommandThatTouchesTheDiskGitTheIndexOrProcessesRunsOffTheMainLoop) {
    using vx::RunsOn;
    // Memory and the window only: these answer at once, on the main loop.
    const std::set<std::string_view> on_main_loop = {"greet", "set_zoom", "get_project_name"};
    // They may wait on the user for as long as the user likes.
    const std::set<std::string_view> tasks = {"pick_folder", "set_ai_api_key", "get_ai_api_key", "delete_ai_api_key",
                                              "clear_ai_api_keys"};
    // The expected queue is worked out from the name and then compared with the row, so a command
    // under the wrong service fails here.
    for (const auto& row : vx::command_table()) {
        SCOPED_TRACE(row.name);
        const std::string_view name = row.name;
        // The fallback for names that no branch matches, such as read_file_content. The first
        // match wins: resize_terminal goes to the terminal queue by its ending, git_status to the
        // git queue by its prefix, and search_code_index to the index queue by the word in it. A
        // command whose name breaks these patterns needs a branch of its own.
        RunsOn expected = RunsOn::ProjectQueue;
        if (on_main_loop.contains(name)) expected = RunsOn::MainLoop;
        else if (tasks.contains(name)) expected = RunsOn::Task;
        else if (name.ends_with("_terminal") || name == "list_terminals" || name.ends_with("_shell_command"))
            expected = RunsOn::TerminalQueue;
        else if (name.starts_with("git_")) expected = RunsOn::GitQueue;
        else if (name.find("index") != std::string_view::npos || name == "get_file_summaries")
            expected = RunsOn::CodeIndexQueue;
        else if (name == "check_agent_path") expected = RunsOn::AssistantQueue;
        EXPECT_EQ(row.runs_on, expected);
    }
}

TEST(Dispatcher, ASlowCallHoldsUpOnlyLaterCallsOfItsOwnService) {
    using vx::RunsOn;
    NullSink sink;
    vx::ThreadExecutor executor;
    vx::App app{sink, executor, vx::new_terminal_manager()};
    std::promise<void> release;
    auto released = release.get_future().share();
    // Guards `order`, which the handlers fill from the executor's threads.
    std::mutex mutex;
    std::vector<std::string> order;
    auto note = [&](std::string what) {
        std::lock_guard lock(mutex);
        order.push_back(std::move(what));
    };
    // The two status rows share the git queue and read has the project queue. greet names no queue
    // and so runs on the calling thread.
    const std::vector<vx::CommandRow> rows = {
        {"slow_status",
         {},
         [&](vx::CallArgs&) {
             // Blocks before noting its name, so a status call that overtook it would appear first
             // in `order`.
             released.wait();
             note("slow_status");
             return vx::reply_nothing();
         },
         RunsOn::GitQueue},
        {"next_status",
         {},
         [&](vx::CallArgs&) {
             note("next_status");
             return vx::reply_nothing();
         },
         RunsOn::GitQueue},
        {"read", {}, [&](vx::CallArgs&) { return vx::reply(std::string("read")); }, RunsOn::ProjectQueue},
        {"greet", {}, [&](vx::CallArgs&) { return vx::reply(std::string("greet")); }},
    };
    // The reply to come and the thread that delivers it. The id is shared because the callback
    // fills it in after call() has returned.
    struct Answered {
        std::future<vx::CommandReply> reply;
        std::shared_ptr<std::thread::id> on;
    };
    auto call = [&](std::string name) {
        auto promise = std::make_shared<std::promise<vx::CommandReply>>();
        auto on = std::make_shared<std::thread::id>();
        Answered a{promise->get_future(), on};
        // The id is written before the promise is set, so whoever has seen the future become ready
        // can read it without a lock.
        EXPECT_TRUE(vx::dispatch_call(app, rows, {std::move(name), std::string("{}"), nullptr, [promise, on](auto r) {
                                                      *on = std::this_thread::get_id();
                                                      promise->set_value(std::move(r));
                                                  }}));
        return a;
    };
    // The slow call has to go first: the two status calls share one queue, and next_status can
    // only be held up by a task ahead of it.
    auto slow = call("slow_status");
    auto next = call("next_status");
    auto read = call("read");
    auto greet = call("greet");
    // The main loop's row has answered before dispatch returned, on the calling thread.
    ASSERT_EQ(greet.reply.wait_for(std::chrono::seconds(0)), std::future_status::ready);
    // Comparing thread ids rules out a fast worker thread, which a ready future alone would not.
    EXPECT_EQ(*greet.on, std::this_thread::get_id());
    // Another service's queue goes on, from a thread of its own.
    ASSERT_EQ(read.reply.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_EQ(read.reply.get().json, R"("read")");
    EXPECT_NE(*read.on, std::this_thread::get_id());
    // The slow call's own service waits for it, and then answers in arrival order.
    EXPECT_EQ(next.reply.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
    release.set_value();
    ASSERT_EQ(next.reply.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_TRUE(slow.reply.get().ok);
    // Read without the mutex, since both notes were made before the two replies that were waited
    // for above.
    EXPECT_EQ(order, (std::vector<std::string>{"slow_status", "next_status"}));
}

TEST(TaskExecutor, AQueueRunsItsTasksInOrderAndJoinLetsThemFinish) {
    vx::ThreadExecutor executor;
    std::vector<int> order;  // written only by the queue's one thread until join() returns
    for (int i = 0; i < 200; ++i) {
        executor.enqueue(vx::RunsOn::TerminalQueue, [&order, i] {
            // Tasks 0, 50, 100 and 150 pause for 5 ms. If the queue used more than one thread,
            // later tasks would overtake them during the pause and break the order.
            if (i % 50 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
            order.push_back(i);
        });
    }
    // Returns once the queue's thread has run all 200 tasks and ended, which is why `order` can
    // then be read without a lock.
    executor.join();
    ASSERT_EQ(order.size(), 200u);
    for (int i = 0; i < 200; ++i) EXPECT_EQ(order[static_cast<std::size_t>(i)], i);
    // After join nothing waits on a thread that is gone: a task handed on runs at once.
    bool ran = false;
    // The git queue was never used before, yet no thread is started for it now. `ran` is a plain
    // bool, and reading it on the next line works only because the task runs inside enqueue.
    executor.enqueue(vx::RunsOn::GitQueue, [&] { ran = true; });
    EXPECT_TRUE(ran);
}

// Adding or removing a command means changing both counts. The set drops duplicates, so two rows
// with one name would leave fewer than 60 names.
TEST(Dispatcher, TableHasSixtyUniqueCommands) {
    const auto& table = vx::command_table();
    EXPECT_EQ(table.size(), 60u);
    std::set<std::string_view> names;
    for (const auto& row : table) names.insert(row.name);
    EXPECT_EQ(names.size(), 60u);
}

}  // namespace

TEST(Dispatcher, ArgumentsAreReadByTheirKeysAndAReadTheRowDoesNotDeclareIsAFaultOfTheRow) {
    using vx::ArgKind;
    using vx::CallArgs;
    // checked_rows accepts these rows, since a wrong read lies inside a handler and shows only
    // when the call runs. The calls below therefore expect the faults as replies.
    const std::vector<vx::CommandRow> rows = vx::checked_rows({
        // Declared in one order, read in another.
        {"pair",
         {vx::text("first"), vx::optional_u32("second")},
         [](CallArgs& a) { return vx::reply(std::to_string(a.optional_u32("second").value_or(0)) + a.text("first")); }},
        {"undeclared", {vx::text("v")}, [](CallArgs& a) { return vx::reply(a.text("w")); }},
        {"other_form", {vx::optional_text("v")}, [](CallArgs& a) { return vx::reply(a.text("v")); }},
        {"no_window", {}, [](CallArgs& a) { return vx::reply(a.window().set_zoom(1)); }},
    });
    // For `pair`, the handler reads 7 from `second` and then x from `first`, which gives 7x
    // whatever the order of the declaration or the payload. `undeclared` fails even though the
    // payload does contain `w`: the declaration decides, not the payload.
    const Case cases[] = {
        {"pair", R"({"second":7,"first":"x"})", true, R"("7x")"},
        {"undeclared", R"({"v":"x","w":"y"})", false,
         R"("command `undeclared` reads `w`, which its row does not declare")"},
        {"other_form", R"({"v":"x"})", false,
         R"("command `other_form` reads `v` in another form than its optional text declaration")"},
        {"no_window", "{}", false, R"("command `no_window` uses the calling window, which its row does not declare")"},
    };
    Harness h;
    for (const auto& c : cases) check(h, c, &rows);
    // The harness did supply a window, but the row without the declaration was stopped before it
    // reached set_zoom.
    EXPECT_TRUE(h.window->zooms.empty());
}

TEST(Dispatcher, TablesAreCheckedOnceAsTheyAreBuilt) {
    using vx::ArgKind;
    using vx::CommandRow;
    // Harmless handlers, one of each form: the table is rejected before a row can run, so what
    // they do is of no importance here.
    const vx::CommandHandler run = [](vx::CallArgs&) { return vx::reply_nothing(); };
    const vx::LaterHandler later = [](vx::CallArgs&, vx::Reply) {};
    struct BadTable {
        std::vector<CommandRow> rows;
        const char* fault;
    };
    // Each table breaks one rule. A row needs exactly one handler, so both none at all (nullptr)
    // and two at once (run together with later) give the same text. A key may appear once per row
    // even if the two declarations differ in form.
    const BadTable cases[] = {
        {{{"a", {}, run}, {"a", {}, run}}, "command row `a` is declared twice"},
        {{{"a", {vx::text("k"), vx::optional_text("k")}, run}}, "command row `a` declares `k` twice"},
        {{{"a", {{"win", ArgKind::CallingWindow}}, run}},
         "command row `a` declares the calling window as `win` instead of `window`"},
        {{{"a", {vx::text("state")}, run}},
         "command row `a` reads the payload member `state`, a key the host supplies"},
        {{{"a", {{"", ArgKind::Text}}, run}}, "command row `a` has an argument without a key"},
        {{{"a", {}, nullptr}}, "command row `a` needs exactly one handler"},
        {{{"a", {}, run, vx::RunsOn::MainLoop, later}}, "command row `a` needs exactly one handler"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        try {
            vx::checked_rows(c.rows);
            // Reached only when the table was accepted. ADD_FAILURE records the failure without
            // throwing, so the handler below is not entered.
            ADD_FAILURE() << "accepted";
        } catch (const std::logic_error& e) {
            // Compares the whole text, so a table rejected for another reason than the intended
            // one fails too.
            EXPECT_STREQ(e.what(), c.fault);
        }
    }
    // The real table passes.
    EXPECT_EQ(vx::checked_rows(vx::command_table()).size(), vx::command_table().size());
}

TEST(TaskExecutor, AnEndingJoinWaitsWhileTasksFinishAndGivesUpOnOneThatNeverDoes) {
    {
        vx::ThreadExecutor executor;
        // Atomic because the queue's thread counts while this thread owns it. It is declared after
        // the executor and so destroyed first, which is fine once join has returned true.
        std::atomic<int> ran = 0;
        for (int i = 0; i < 10; ++i) {
            executor.enqueue(vx::RunsOn::ProjectQueue, [&ran] {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                ++ran;
            });
        }
        // Longer in all than the bound, but each task finishes well within it.
        EXPECT_TRUE(executor.join(std::chrono::milliseconds(1000)));
        EXPECT_EQ(ran, 10);
    }
    // A call that never finishes (a read of a device that never answers). The executor and what its task waits on
    // are left alive: the thread it lets go still uses them, as the process's _Exit would leave them.
    auto* executor = new vx::ThreadExecutor;
    auto* release = new std::promise<void>;
    // The stuck task gets its own copy of the shared future, so it can go on waiting after this
    // local is gone.
    auto released = release->get_future().share();
    // Lives on this stack and is captured by reference, so its task has to be over before the test
    // returns; the check after the join confirms that it ran.
    std::atomic<bool> queued_ran = false;
    // Occupies the git queue's thread, so threads_ cannot reach zero and the join can end only
    // through its bound.
    executor->enqueue(vx::RunsOn::GitQueue, [released] { released.wait(); });
    executor->enqueue(vx::RunsOn::ProjectQueue, [&queued_ran] { queued_ran = true; });
    const auto started = std::chrono::steady_clock::now();
    EXPECT_FALSE(executor->join(std::chrono::milliseconds(200)));
    // Only a lower limit is checked. The quick project task may finish during the join and start
    // the 200 ms anew, so the whole wait can be longer than one bound.
    EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(200));
    EXPECT_TRUE(queued_ran);  // the other service's call ran to its end meanwhile
    // Lets the abandoned thread leave its wait. It then still locks the executor's mutex and
    // updates its counters, which is why the executor is not deleted.
    release->set_value();
}
