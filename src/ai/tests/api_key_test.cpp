// The presets' key commands against a real Secret Service. keyring_session.sh runs this program on a private
// session bus with an unlocked keyring of its own; every step below runs in a process of its own, so a key
// read back has really come from the keyring and not from anything a process kept.
#include <gtest/gtest.h>
#include <libsecret/secret.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <future>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

#include "lib/command.h"
#include "lib/task_executor.h"
#include "platform/credentials.h"
#include "terminal/terminal_manager.h"
#include "testing/child_process.h"
#include "testing/command_doubles.h"
#include "testing/temp_dir.h"

namespace {

using vx::test::in_child;
using vx::test::NullSink;
using vx::test::TempDir;

// "ok " or "error " and the reply's JSON, answered by a fresh process that calls the command the way the
// page does (the key commands run on the executor's threads).
std::string call_in_new_process(const std::string& name, const std::string& args) {
    return in_child([] {},
                    [&] {
                        NullSink sink;
                        vx::ThreadExecutor executor;
                        vx::App app{sink, executor, vx::new_terminal_manager()};
                        std::promise<vx::CommandReply> answer;
                        vx::command_dispatcher(
                            app, {name, args, nullptr, [&](vx::CommandReply r) { answer.set_value(std::move(r)); }});
                        const vx::CommandReply r = answer.get_future().get();
                        return std::string(r.ok ? "ok " : "error ") + r.json;
                    });
}

std::string preset(const std::string& id) { return R"({"presetId":")" + id + R"("})"; }

TEST(AiApiKeys, AKeyOutlivesTheProcessThatStoredItUntilDeleted) {
    EXPECT_EQ(call_in_new_process("set_ai_api_key", R"({"presetId":"deepseek","apiKey":"sk-first"})"), "ok null");
    EXPECT_EQ(call_in_new_process("set_ai_api_key", R"({"presetId":"deepseek","apiKey":"sk-密钥-2"})"), "ok null");
    EXPECT_EQ(call_in_new_process("get_ai_api_key", preset("deepseek")), R"(ok "sk-密钥-2")");
    EXPECT_EQ(call_in_new_process("get_ai_api_key", preset("glm")), "ok null");

    EXPECT_EQ(call_in_new_process("delete_ai_api_key", preset("deepseek")), "ok null");
    EXPECT_EQ(call_in_new_process("get_ai_api_key", preset("deepseek")), "ok null");
    // Deleting what is not there is no failure.
    EXPECT_EQ(call_in_new_process("delete_ai_api_key", preset("deepseek")), "ok null");
}

// An item of another program's schema that happens to carry the same attribute.
const SecretSchema kForeignSchema = [] {
    SecretSchema made{};  // the reserved members stay zero
    made.name = "org.example.SomeoneElse";
    made.flags = SECRET_SCHEMA_NONE;
    made.attributes[0] = {"preset", SECRET_SCHEMA_ATTRIBUTE_STRING};
    return made;
}();

std::string foreign_item(bool store) {
    return in_child([] {},
                    [store] {
                        GError* e = nullptr;
                        if (store) {
                            secret_password_store_sync(&kForeignSchema, SECRET_COLLECTION_DEFAULT, "other", "theirs",
                                                       nullptr, &e, "preset", "openai", nullptr);
                            return std::string(e ? e->message : "stored");
                        }
                        gchar* found =
                            secret_password_lookup_sync(&kForeignSchema, nullptr, &e, "preset", "openai", nullptr);
                        std::string out = found ? found : "(none)";
                        secret_password_free(found);
                        return out;
                    });
}

TEST(AiApiKeys, ClearingRemovesEveryPresetsKeyAndNothingElse) {
    ASSERT_EQ(foreign_item(true), "stored");
    for (const char* id : {"openai", "custom", "a-preset-the-page-dropped"})
        ASSERT_EQ(call_in_new_process("set_ai_api_key", R"({"presetId":")" + std::string(id) + R"(","apiKey":"k"})"),
                  "ok null");

    EXPECT_EQ(call_in_new_process("clear_ai_api_keys", "{}"), "ok null");
    for (const char* id : {"openai", "custom", "a-preset-the-page-dropped"})
        EXPECT_EQ(call_in_new_process("get_ai_api_key", preset(id)), "ok null") << id;
    EXPECT_EQ(foreign_item(false), "theirs");
}

TEST(AiApiKeys, ArgumentsAreCheckedBeforeTheKeyringIsAsked) {
    EXPECT_EQ(
        call_in_new_process("set_ai_api_key", preset("deepseek")),
        R"(error "invalid args `apiKey` for command `set_ai_api_key`: command set_ai_api_key missing required key apiKey")");
    EXPECT_EQ(call_in_new_process("get_ai_api_key", R"({"presetId":""})"),
              R"(error "读取 API Key 失败: 预设 ID 为空")");
}

// A session bus of our own on which nobody offers the Secret Service and nothing can be started.
class EmptyBus {
public:
    EmptyBus() {
        const std::string config = dir_ / "bus.conf";
        std::ofstream(config) << "<busconfig><type>session</type><listen>unix:dir=" << dir_.path()
                              << "</listen><auth>EXTERNAL</auth><policy context=\"default\">"
                                 "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
                                 "<allow own=\"*\"/></policy></busconfig>";
        int out[2];
        if (::pipe(out) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(out[1], 1);
            ::close(out[0]);
            ::execlp("dbus-daemon", "dbus-daemon", "--nofork", "--print-address=1", ("--config-file=" + config).c_str(),
                     static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(out[1]);
        char c;
        while (::read(out[0], &c, 1) == 1 && c != '\n') address_ += c;
        ::close(out[0]);
    }
    ~EmptyBus() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
    }
    const std::string& address() const { return address_; }

private:
    TempDir dir_;
    std::string address_;
    pid_t pid_ = -1;
};

TEST(AiApiKeys, WithoutASecretServiceSavingIsRefusedAndNothingIsWritten) {
    EmptyBus empty_bus;
    ASSERT_FALSE(empty_bus.address().empty());
    const char* session = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    ASSERT_NE(session, nullptr) << "run through keyring_session.sh";
    const std::string saved = session;
    const std::string refusal =
        std::string("error \"保存 API Key 失败: ") + std::string(vx::credentials::kServiceUnavailable);
    const std::string read_refusal =
        std::string("error \"读取 API Key 失败: ") + std::string(vx::credentials::kServiceUnavailable);
    struct Case {
        const char* name;
        std::string bus;
    };
    for (const Case& c : {Case{"a bus without the service", empty_bus.address()},
                          Case{"no bus at all", "unix:path=/nonexistent/vexorin-test-bus"}}) {
        SCOPED_TRACE(c.name);
        ::setenv("DBUS_SESSION_BUS_ADDRESS", c.bus.c_str(), 1);
        const std::string set = call_in_new_process("set_ai_api_key", R"({"presetId":"glm","apiKey":"sk-secret"})");
        EXPECT_EQ(set.rfind(refusal, 0), 0u) << set;
        EXPECT_EQ(set.find("sk-secret"), std::string::npos);
        const std::string get = call_in_new_process("get_ai_api_key", preset("glm"));
        EXPECT_EQ(get.rfind(read_refusal, 0), 0u) << get;
    }
    ::setenv("DBUS_SESSION_BUS_ADDRESS", saved.c_str(), 1);
    // The keyring, reachable again, never received the key.
    EXPECT_EQ(call_in_new_process("get_ai_api_key", preset("glm")), "ok null");
    // And no file below the (temporary) home holds it in the clear.
    const std::string grep = "grep -rl sk-secret " + std::string(std::getenv("HOME")) + " 2>/dev/null";
    FILE* found = ::popen(grep.c_str(), "r");
    char line[512];
    EXPECT_EQ(std::fgets(line, sizeof line, found), nullptr);
    ::pclose(found);
}

}  // namespace
