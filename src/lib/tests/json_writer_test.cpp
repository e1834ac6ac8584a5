/*
 * Pins the exact bytes that the JSON writer gives for floats, texts and records. The small structs
 * become writable through their vx::Record specialisations, whose field tuples supply the keys and
 * their order; the tests then pass values to the compact or indented writer and compare whole
 * strings. Two tests call the float and string appenders directly. Another checks the 16-byte scan
 * for bytes that need escaping, comparing both of its forms with a byte-by-byte answer.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <iterator>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "lib/json_text.h"
#include "lib/json_writer.h"

namespace {

// Shaped like the records the services write.
struct Project {
    std::string name, path, opened_at;
};
struct ProjectsFile {
    std::vector<Project> projects;
};
struct Node {
    std::string id, label;
    // A vector may be declared for a type that is still incomplete, which is what lets a node hold
    // its own kind here; std::optional<Node> would not compile.
    std::optional<std::vector<Node>> children;
};
struct Meta {
    std::string project_path;
    std::uint64_t file_count = 0;
};
struct Status {
    bool exists = false;
    std::optional<Meta> meta;
};
struct Hit {
    std::string name;
    // A double keeps its decimal point even when whole, so 12 is expected as 12.0, while the
    // integer code beside it is written bare as -7.
    double score = 0;
    std::int32_t code = 0;
};

}  // namespace

// A specialisation of vx::Record has to stand in a namespace enclosing vx, so the unnamed
// namespace is closed before these and reopened after them. Each must also come before the first
// write of its type.
template <>
struct vx::Record<Project> {
    // The record's name differs from the struct's and appears in none of the expected texts; only
    // field keys are written.
    static constexpr std::string_view name = "RecentProject";
    // Tuple order is output order, so moving an entry changes the text the tests compare.
    static constexpr auto fields = std::make_tuple(field("name", &Project::name), field("path", &Project::path),
                                                   field("opened_at", &Project::opened_at));
};
template <>
struct vx::Record<ProjectsFile> {
    static constexpr std::string_view name = "RecentProjectsData";
    static constexpr auto fields = std::make_tuple(field("projects", &ProjectsFile::projects));
};
template <>
struct vx::Record<Node> {
    static constexpr std::string_view name = "FileNode";
    // With an empty optional this form leaves out key and value together, whereas plain field,
    // used for Status::meta, keeps the key. A present but empty vector is still written, so the
    // reader can tell a leaf from an empty directory.
    static constexpr auto fields = std::make_tuple(field("id", &Node::id), field("label", &Node::label),
                                                   field_omitted_when_absent("children", &Node::children));
};
template <>
struct vx::Record<Meta> {
    static constexpr std::string_view name = "IndexMeta";
    static constexpr auto fields =
        std::make_tuple(field("project_path", &Meta::project_path), field("file_count", &Meta::file_count));
};
template <>
struct vx::Record<Status> {
    static constexpr std::string_view name = "IndexStatus";
    static constexpr auto fields = std::make_tuple(field("exists", &Status::exists), field("meta", &Status::meta));
};
template <>
struct vx::Record<Hit> {
    static constexpr std::string_view name = "Hit";
    static constexpr auto fields =
        std::make_tuple(field("name", &Hit::name), field("score", &Hit::score), field("code", &Hit::code));
};

namespace {

// The cases sit on both sides of each switch of notation: 0.00001 stays positional while
// 9.999999e-6 does not, and 9999999999999998 stays positional while 1e16 does not. 0.1 + 0.2 needs
// all 17 digits to read back as the same double.
TEST(JsonWriter, FloatsUseTheShortestExactText) {
    struct Case {
        double value;
        const char* text;
    };
    const Case cases[] = {
        // zero
        {0, "0.0"},
        {-0.0, "-0.0"},
        // positional from 1e-5 up to below 1e16
        {12, "12.0"},
        {14.4, "14.4"},
        {0.00001, "0.00001"},
        {-3.25, "-3.25"},
        {0.1 + 0.2, "0.30000000000000004"},
        {1e15, "1000000000000000.0"},
        {9999999999999998, "9999999999999998.0"},
        {123456.789, "123456.789"},
        // exponent form outside it
        {1e16, "1e+16"},
        {0.000001, "1e-6"},
        {9.999999e-6, "9.999999e-6"},
        {1.5e-7, "1.5e-7"},
        {-1.5e-7, "-1.5e-7"},
        {2.5e20, "2.5e+20"},
        {1e300, "1e+300"},
        {DBL_MAX, "1.7976931348623157e+308"},
        {5e-324, "5e-324"},
        // not finite
        {std::nan(""), "null"},
        {std::numeric_limits<double>::infinity(), "null"},
        {-std::numeric_limits<double>::infinity(), "null"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The appender adds to what the string already holds, so each case starts with an empty
        // one.
        std::string out;
        vx::append_json_float(out, c.value);
        // Comparing text rather than values is what tells -0.0 from 0.0, which are equal as
        // doubles.
        EXPECT_EQ(out, c.text);
    }
}

TEST(JsonWriter, TextsEscapeOnlyQuotesBackslashesAndControls) {
    std::string out;
    // The literal is split after \x1b because a hex escape takes every hex digit that follows, and
    // the e would be swallowed. The zero byte is added as a counted string, since a literal passed
    // as const char* would end there.
    vx::append_json_string(out, std::string("a\"b\\c\td\x1b"
                                            "e\x7f/中文\n\b\f\r") +
                                    std::string(1, '\0') + "\x1f");
    EXPECT_EQ(out, "\"a\\\"b\\\\c\\td\\u001be\x7f/中文\\n\\b\\f\\r\\u0000\\u001f\"");
}

// The word-at-a-time test stands in where the processor has no vector unit; it must mark exactly the bytes
// the escapes table names, at every position, whatever its neighbours (a borrow must not spill over).
TEST(JsonText, WordAtATimeMaskMarksExactlyTheSpecialBytes) {
    for (int value = 0; value < 256; ++value) {
        for (int at = 0; at < 16; ++at) {
            // The fills surround the tested byte with plain bytes, with two kinds that are
            // themselves special, and with bytes whose top bit is set.
            for (const char fill : {'a', '\0', '"', '\xff'}) {
                char block[16];
                std::fill(std::begin(block), std::end(block), fill);
                block[at] = static_cast<char>(value);
                unsigned expected = 0;
                // Bit i stands for byte i: a quote at position 3 among 'a' bytes gives 8, and an
                // 'a' at position 3 among zero bytes gives 0xFFF7.
                for (int i = 0; i < 16; ++i)
                    if (vx::json_text::special(block[i])) expected |= 1u << i;
                // ASSERT stops at the first wrong mask, as one mistake could otherwise be reported
                // for many of the 16384 blocks.
                ASSERT_EQ(vx::json_text::special_mask16_words(block), expected) << value << " at " << at;
                ASSERT_EQ(vx::json_text::special_mask16(block), expected) << value << " at " << at;
            }
        }
    }
}

TEST(JsonWriter, RecentProjectsFileHasItsThreeAndNineLineShapes) {
    // An empty array stays on its key's line, which makes this the three-line shape.
    EXPECT_EQ(vx::write_json_indented(ProjectsFile{}), "{\n  \"projects\": []\n}");
    EXPECT_EQ(vx::write_json_indented(ProjectsFile{{{"演示", "/home/u/演示", "2026-12-15T10:00:00+08:00"}}}),
              "{\n"
              "  \"projects\": [\n"
              "    {\n"
              "      \"name\": \"演示\",\n"
              "      \"path\": \"/home/u/演示\",\n"
              "      \"opened_at\": \"2026-12-15T10:00:00+08:00\"\n"
              "    }\n"
              "  ]\n"
              "}");
    // A second record adds five lines, fourteen in all, and the comma goes right after the first
    // record's closing brace.
    EXPECT_EQ(vx::write_json_indented(ProjectsFile{{{"a", "/a", "t1"}, {"b", "/b", "t2"}}}),
              "{\n  \"projects\": [\n    {\n      \"name\": \"a\",\n      \"path\": \"/a\",\n"
              "      \"opened_at\": \"t1\"\n    },\n    {\n      \"name\": \"b\",\n      \"path\": \"/b\",\n"
              "      \"opened_at\": \"t2\"\n    }\n  ]\n}");
}

TEST(JsonWriter, CompactLayoutWritesFieldsInOrderWithNoSpaces) {
    struct Case {
        // Owned as a std::string because the writer returns a temporary that a pointer would
        // outlive.
        std::string json;
        const char* expected;
    };
    // The integer limits lie beyond what a double holds exactly, so they would lose digits if
    // written through one. The lowest int64 is spelled as a subtraction because
    // 9223372036854775808 does not fit the signed type before the minus applies.
    const Case cases[] = {
        // a file node has no children member; a directory has an array, empty or not
        {vx::write_json_compact(Node{"src/a.vx", "a.vx", std::nullopt}), R"({"id":"src/a.vx","label":"a.vx"})"},
        {vx::write_json_compact(Node{"src", "src", std::vector<Node>{}}),
         R"({"id":"src","label":"src","children":[]})"},
        {vx::write_json_compact(std::vector<Node>{{"d", "d", std::vector<Node>{{"d/f", "f", std::nullopt}}}}),
         R"([{"id":"d","label":"d","children":[{"id":"d/f","label":"f"}]}])"},
        // an absent optional member is written as null
        {vx::write_json_compact(Status{}), R"({"exists":false,"meta":null})"},
        {vx::write_json_compact(Status{true, Meta{"/p", 3}}),
         R"({"exists":true,"meta":{"project_path":"/p","file_count":3}})"},
        {vx::write_json_compact(Hit{"x", 12, -7}), R"({"name":"x","score":12.0,"code":-7})"},
        {vx::write_json_compact(std::vector<std::string>{}), "[]"},
        {vx::write_json_compact(std::optional<std::string>{}), "null"},
        {vx::write_json_compact(std::string("路径")), R"("路径")"},
        {vx::write_json_compact(std::uint64_t{18446744073709551615u}), "18446744073709551615"},
        {vx::write_json_compact(std::int64_t{-9223372036854775807 - 1}), "-9223372036854775808"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(c.json, c.expected);
    }
    EXPECT_EQ(vx::write_json_indented(Status{}), "{\n  \"exists\": false,\n  \"meta\": null\n}");
}

}  // namespace
