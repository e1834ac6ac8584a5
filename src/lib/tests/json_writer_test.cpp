#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "json_writer.h"

namespace {

TEST(JsonWriter, FloatsUseTheShortestExactText) {
    struct Case {
        double value;
        const char* text;
    };
    const Case cases[] = {
        {12, "12.0"},          {14.4, "14.4"},      {1e16, "1e+16"},      {0.000001, "1e-6"},
        {0.00001, "0.00001"},  {0, "0.0"},          {-0.0, "-0.0"},       {1.5e-7, "1.5e-7"},
        {2.5e20, "2.5e+20"},   {-3.25, "-3.25"},    {9999999999999998, "9999999999999998.0"},
        {std::nan(""), "null"}, {std::numeric_limits<double>::infinity(), "null"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::string out;
        vx::append_json_float(out, c.value);
        EXPECT_EQ(out, c.text);
    }
}

TEST(JsonWriter, TextsEscapeOnlyQuotesBackslashesAndControls) {
    std::string out;
    vx::append_json_string(out, "a\"b\\c\td\x1b" "e\x7f/中文\n");
    EXPECT_EQ(out, "\"a\\\"b\\\\c\\td\\u001be\x7f/中文\\n\"");
}

}  // namespace
