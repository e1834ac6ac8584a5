#include <gtest/gtest.h>

#include "platform/text.h"

namespace {

const std::string R = "\xEF\xBF\xBD";  // U+FFFD

std::string decode_all(std::string_view bytes) {
    std::string out;
    vx::decode_utf8_chunk(bytes, out, true);
    return out;
}

TEST(Utf8Stream, ACharacterSplitAcrossChunksIsJoined) {
    const std::string text = "a中文😀é z";
    for (std::size_t cut = 0; cut <= text.size(); ++cut) {
        SCOPED_TRACE(cut);
        std::string out;
        const std::size_t used = vx::decode_utf8_chunk(std::string_view(text).substr(0, cut), out, false);
        // What was not used is carried in front of the next chunk.
        const std::string next = text.substr(used);
        vx::decode_utf8_chunk(next, out, true);
        EXPECT_EQ(out, text);
        EXPECT_LE(cut - used, 3u);
    }
}

TEST(Utf8Stream, InvalidBytesBecomeOneReplacementPerMaximalSubpart) {
    struct Case {
        const char* bytes;
        std::string text;
    };
    const Case cases[] = {
        {"\xFF"
         "a",
         R + "a"},
        {"\xE4\xB8"
         "a",
         R + "a"},        // a character cut short by a plain byte
        {"\xE4\xB8", R},  // ... by the end of the output
        {"\xF0\x9F\x98", R},
        {"\xC0\xAF", R + R},                  // overlong: neither byte can start or continue
        {"\xED\xA0\x80", R + R + R},          // a surrogate's encoding
        {"\xF4\x90\x80\x80", R + R + R + R},  // beyond U+10FFFF
        {"\x80\x80"
         "ok",
         R + R + "ok"},
        {"\xE4\xB8\xAD\xE4"
         "\xE6\x96\x87",
         "中" + R + "文"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(decode_all(c.bytes), c.text);
        EXPECT_EQ(vx::utf8_lossy(c.bytes), c.text);
        EXPECT_FALSE(vx::is_valid_utf8(c.bytes));
    }
    // Long ASCII runs around characters, as the word-at-a-time scan meets them.
    const std::string long_text = std::string(13, 'a') + "中" + std::string(9, 'b') + "😀";
    EXPECT_TRUE(vx::is_valid_utf8(long_text));
    EXPECT_EQ(vx::utf8_lossy(long_text), long_text);
    EXPECT_FALSE(vx::is_valid_utf8(std::string(16, 'a') + "\xC0"));
    // Not at the end: an incomplete but valid start is carried, not replaced.
    std::string out;
    EXPECT_EQ(vx::decode_utf8_chunk("ab\xE4\xB8", out, false), 2u);
    EXPECT_EQ(out, "ab");
    out.clear();
    EXPECT_EQ(vx::decode_utf8_chunk("ab\xE4\x41", out, false), 4u);
    EXPECT_EQ(out, "ab" + R + "A");
}

}  // namespace
