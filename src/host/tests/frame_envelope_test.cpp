#include <gtest/gtest.h>

#include <string>

#include "host/frame_envelope.h"
#include "lib/call_json.h"

namespace {

using vx::host::FrameEnvelope;
using vx::host::read_frame_envelope;

// "id|cmd|args", "id|refused: why" for a call that is answered with a refusal, or "closed" for a frame that names no
// call to answer.
std::string described(const FrameEnvelope& e) {
    if (!e.id) return "closed";
    if (!e.refusal.empty()) return *e.id + "|refused: " + e.refusal;
    return *e.id + "|" + e.cmd + "|" + std::string(e.args.value_or("(none)"));
}

TEST(FrameEnvelope, ReadsTheIdAndTheNameAndHandsTheArgumentsOnAsText) {
    const std::string deep = std::string(2000, '[') + std::string(2000, ']');
    const std::string big = std::string(1 << 20, 'x');
    struct Case {
        std::string frame;
        std::string expected;
    };
    const Case cases[] = {
        {R"({"id":1,"cmd":"greet","args":{"name":"x"}})", R"(1|greet|{"name":"x"})"},
        {R"( { "args" : {"a":[1,{"b":"}]\""}]} , "cmd":"x" ,"id" : 7 } )", R"(7|x|{"a":[1,{"b":"}]\""}]})"},
        {R"({"id":2,"cmd":"list_terminals"})", "2|list_terminals|(none)"},
        {R"({"id":-3,"cmd":"\u0067reet","args":[]})", "-3|greet|[]"},
        // The arguments are not looked into: what is wrong inside them is found where they are parsed.
        {R"({"id":4,"cmd":"greet","args":{"name":"\ud800"}})", R"(4|greet|{"name":"\ud800"})"},
        {R"({"id":5,"cmd":"set_zoom","args":{"scaleFactor":1e400}})", R"(5|set_zoom|{"scaleFactor":1e400})"},
        {R"({"id":6,"cmd":"greet","args":)" + deep + "}", "6|greet|" + deep},
        {R"({"id":8,"cmd":"write_file_content","args":{"content":")" + big + R"("}})",
         R"(8|write_file_content|{"content":")" + big + R"("})"},
        // The id read, the call not: answered with a refusal.
        {R"({"id":9,"cmd":5})", "9|refused: invalid IPC call: `cmd` must be a string"},
        {R"({"id":10,"cmd":"\ud800"})", "10|refused: invalid IPC call: `cmd` must be a string"},
        {R"({"id":11})", "11|refused: invalid IPC call: `cmd` must be a string"},
        {R"({"id":12,"cmd":"greet","args":{"name":"x"})",
         "12|refused: invalid IPC call: the frame is not a JSON object"},
        {R"({"id":13,"cmd":"greet"} trailing)", "13|refused: invalid IPC call: the frame is not a JSON object"},
        {R"({"id":14,"cmd":"greet","more":)" + deep + "}", "14|refused: " + vx::too_deep_call_text()},
        // No usable id: nothing to answer.
        {R"({"cmd":"greet"})", "closed"},
        {R"({"id":"1","cmd":"greet"})", "closed"},
        {R"({"id":1.5,"cmd":"greet"})", "closed"},
        {R"({"id":1e400,"cmd":"greet"})", "closed"},
        {R"({"id":)" + deep + R"(,"cmd":"greet"})", "closed"},
        {R"([1,"greet"])", "closed"},
        {"", "closed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.frame.substr(0, 80));
        EXPECT_EQ(described(read_frame_envelope(c.frame, vx::kMaxCallNesting + 1)), c.expected);
    }
}

}  // namespace
