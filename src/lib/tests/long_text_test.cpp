// A reply's envelope is put around its text in place when the text has the room, so a long log is never copied
// into memory of its own; without the room it is copied once.
#include <gtest/gtest.h>

#include <string>

#include "lib/long_text.h"

namespace {

TEST(LongText, TheEnvelopeGoesAroundTheTextInItsOwnRoomOrInACopy) {
    struct Case {
        std::size_t length;
        std::size_t room;  // capacity beyond the text's length
        bool in_place;
    };
    const std::string head = R"({"id":7,"ok":true,"value":)";
    for (const Case c : {Case{40, 64, true}, Case{40, 0, false}, Case{20 << 20, 64, true}, Case{20 << 20, 3, false}}) {
        std::string text;
        vx::reserve_long_text(text, c.length + c.room);
        text.assign(c.length, 'x');
        text.front() = '[';
        text.back() = ']';
        const char* memory = text.data();
        ASSERT_EQ(text.capacity() >= c.length + head.size() + 1, c.in_place) << c.length;

        vx::wrap_long_text(text, head, "}");

        EXPECT_EQ(text.size(), head.size() + c.length + 1) << c.length;
        EXPECT_EQ(text.substr(0, head.size() + 1), head + "[");
        EXPECT_EQ(text.substr(text.size() - 2), "]}");
        EXPECT_EQ(text.find_first_not_of('x', head.size() + 1), text.size() - 2);
        if (c.in_place) EXPECT_EQ(text.data(), memory) << c.length << " moved out of its own room";
    }
}

}  // namespace
