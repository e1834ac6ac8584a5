// Texts go through the writer and the reader in blocks of 64 and 16 bytes, short ones from both ends, and
// records in field order take a fast path: every length and escape position around those edges, checked
// against an independent writer, and the reader's errors and positions on the block path.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "lib/json_reader.h"
#include "json_read_results.h"
#include "lib/json_writer.h"

namespace {

struct Entry {
    std::string name;
    std::uint64_t count = 0;
    bool operator==(const Entry&) const = default;
};
// A text followed by enough of the document for the reader's widest blocks.
struct Padded {
    std::string text;
    std::string padding;
    bool operator==(const Padded&) const = default;
};

}  // namespace

template <>
struct vx::Record<Entry> {
    static constexpr std::string_view name = "Entry";
    static constexpr auto fields = std::make_tuple(field("name", &Entry::name), field("count", &Entry::count));
};
template <>
struct vx::Record<Padded> {
    static constexpr std::string_view name = "Padded";
    static constexpr auto fields = std::make_tuple(field("text", &Padded::text), field("padding", &Padded::padding));
};

namespace {

using vx::json_tests::error_of;
using vx::json_tests::value_of;

// Each length up to past two wide blocks, with one byte to escape at each position (and two side by side),
// written as the independent writer writes them and read back, at the end of the text and inside a
// document that goes on.
TEST(JsonText, EveryLengthAndEscapePositionAroundTheBlockEdges) {
    const std::string padding(300, 'p');
    for (std::size_t size = 0; size <= 160; ++size) {
        std::vector<std::string> texts = {std::string(size, 'a'), std::string(size, '\n')};
        for (std::size_t at = 0; at < size; ++at) {
            for (const char special : {'"', '\\', '\x01'}) {
                std::string t(size, 'b');
                t[at] = special;
                texts.push_back(t);
            }
            std::string pair(size, 'c');
            pair[at] = '\n';
            if (at + 1 < size) pair[at + 1] = '\t';
            texts.push_back(pair);
        }
        for (const std::string& text : texts) {
            SCOPED_TRACE(testing::Message() << "size " << size << ": " << nlohmann::json(text).dump());
            const std::string written = vx::write_json_compact(text);
            ASSERT_EQ(written, nlohmann::json(text).dump());
            ASSERT_EQ(vx::write_json_compact(Padded{text, padding}),
                      R"({"text":)" + written + R"(,"padding":")" + padding + R"("})");
            ASSERT_EQ(value_of<std::string>(written), text);
            ASSERT_EQ(value_of<Padded>(vx::write_json_compact(Padded{text, padding})), (Padded{text, padding}));
        }
    }
}

// Every escape form, surrogate pairs included, starting at each offset across a wide block's edge in a long
// text that goes on: an escape may end past the block it starts in.
TEST(JsonText, EscapesAcrossAWideBlockEdgeDecode) {
    const std::string padding(300, 'p');
    for (const std::string_view escape :
         {R"(\n)", R"(\\)", R"(\")", R"(\/)", R"(\u00e9)", R"(\u4e2d)", R"(\ud83d\ude00)", R"(\u0000)"}) {
        const std::string decoded = nlohmann::json::parse("\"" + std::string(escape) + "\"").get<std::string>();
        for (std::size_t before = 40; before <= 140; ++before) {
            SCOPED_TRACE(testing::Message() << escape << " after " << before);
            const std::string raw = std::string(before, 'a') + std::string(escape) + std::string(before, 'b');
            const std::string text = std::string(before, 'a') + decoded + std::string(before, 'b');
            ASSERT_EQ(value_of<Padded>(R"({"text":")" + raw + R"(","padding":")" + padding + R"("})"),
                      (Padded{text, padding}));
            ASSERT_EQ(value_of<std::string>("\"" + raw + "\""), text);
        }
    }
}

// Errors found on the wide path name the same bytes as on the narrow one: just after the offending byte.
TEST(JsonText, ErrorsInsideLongTextsKeepTheirPositions) {
    for (const std::size_t before : {3u, 20u, 63u, 64u, 65u, 100u}) {
        SCOPED_TRACE(before);
        const std::string lead = "\"\\n" + std::string(before, 'a');  // an escape first, then plain bytes
        const std::string after(300, 'b');
        const std::size_t column = lead.size() + 1;
        EXPECT_EQ(error_of<std::string>(lead + "\x01" + after + "\""),
                  "control character (\\u0000-\\u001F) found while parsing a string at line 1 column " +
                      std::to_string(column));
        EXPECT_EQ(error_of<std::string>(lead + "\\x" + after + "\""),
                  "invalid escape at line 1 column " + std::to_string(column + 1));
        EXPECT_EQ(error_of<std::string>(lead + "\\ud800\\u0041" + after + "\""),
                  "lone leading surrogate in hex escape at line 1 column " + std::to_string(column + 11));
        EXPECT_EQ(error_of<std::string>(lead + after),
                  "EOF while parsing a string at line 1 column " + std::to_string(lead.size() + after.size()));
    }
}

// Members in field order are taken without decoding their names; any other order, unknown members, escaped
// names and repeats are read as before.
TEST(JsonText, RecordMembersInAnyOrderAndForm) {
    struct Case {
        const char* json;
        Entry expected;
    };
    const Case cases[] = {
        {R"({"name":"a","count":1})", {"a", 1}},
        {R"({"count":2,"name":"b"})", {"b", 2}},
        {R"({"name":"c","other":{"name":"x"},"count":3})", {"c", 3}},
        {R"({"n\u0061me":"d","count":4})", {"d", 4}},
        {R"({"names":"-","name":"e","count":5})", {"e", 5}},
        {R"({"nam":"-","name":"f","count ":0,"count":6})", {"f", 6}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(value_of<Entry>(c.json), c.expected);
    }
    EXPECT_EQ(error_of<Entry>(R"({"name":"a","count":1,"name":"b"})"), "duplicate field `name` at line 1 column 28");
    EXPECT_EQ(error_of<Entry>(R"({"name":"a","n\u0061me":"b"})"), "duplicate field `name` at line 1 column 23");
    EXPECT_EQ(error_of<Entry>(R"({"name":"a")"), "EOF while parsing an object at line 1 column 11");
    EXPECT_EQ(error_of<Entry>(R"({"name)"), "EOF while parsing a string at line 1 column 6");
}

// Counts of up to 19 digits are read directly; anything longer or not plain goes the general way.
TEST(JsonText, CountsAtTheEdgesOfTheDirectPath) {
    const std::pair<const char*, std::uint64_t> values[] = {
        {"0", 0},
        {"7", 7},
        {"9999999999999999999", 9999999999999999999u},
        {"10000000000000000000", 10000000000000000000u},
        {"18446744073709551615", 18446744073709551615u},
    };
    for (const auto& [text, value] : values) {
        EXPECT_EQ(value_of<std::uint64_t>(text), value) << text;
        EXPECT_EQ(value_of<Entry>(std::string(R"({"name":"a","count":)") + text + "}"), (Entry{"a", value}));
    }
    const std::pair<const char*, const char*> errors[] = {
        {"01", "invalid number at line 1 column 2"},
        {"00", "invalid number at line 1 column 2"},
        {"18446744073709551616",
         "invalid type: floating point `1.8446744073709552e+19`, expected usize at line 1 column 20"},
        {"1234567890123456789.5",
         "invalid type: floating point `1.2345678901234568e+18`, expected usize at line 1 column 21"},
        {"12e2", "invalid type: floating point `1200.0`, expected usize at line 1 column 4"},
        {"3E0", "invalid type: floating point `3.0`, expected usize at line 1 column 3"},
        {"5x", "trailing characters at line 1 column 2"},
    };
    for (const auto& [text, message] : errors) EXPECT_EQ(error_of<std::uint64_t>(text), message) << text;
}

// Lists and maps sized from a sample may outgrow it; the text is the same, however it grew.
TEST(JsonText, LongListsWhoseSampleFallsShortWriteWhole) {
    std::vector<std::string> list(1000, "x");
    for (std::size_t i = 990; i < list.size(); ++i) list[i] = std::string(100000 + i, 'y');
    EXPECT_EQ(vx::write_json_compact(list), nlohmann::json(list).dump());
    std::map<std::string, Entry> map;
    for (int i = 0; i < 200; ++i) map["k" + std::to_string(1000 + i)] = {i < 150 ? "" : std::string(50000, 'z'), 1};
    nlohmann::ordered_json doc = nlohmann::ordered_json::object();
    for (const auto& [key, e] : map) doc[key] = {{"name", e.name}, {"count", e.count}};
    EXPECT_EQ(vx::write_json_compact(map), doc.dump());
    // A reply written row by row into a writer reserved for a few of them.
    vx::JsonWriter w(vx::JsonWriter::Layout::Compact, 16);
    w.begin_array();
    std::string expected = "[";
    for (int i = 0; i < 5000; ++i) {
        const Entry e{"行" + std::to_string(i), static_cast<std::uint64_t>(i)};
        write_value(w, e);
        expected += (i ? "," : "") + vx::write_json_compact(e);
    }
    w.end_array();
    EXPECT_EQ(std::move(w).take(), expected + "]");
}

// Records written into members and elements of a document built by hand get their commas and colons.
TEST(JsonText, RecordsInsideAHandBuiltDocument) {
    for (const auto layout : {vx::JsonWriter::Layout::Compact, vx::JsonWriter::Layout::Indented}) {
        vx::JsonWriter w(layout);
        w.begin_object();
        w.key("first");
        write_value(w, Entry{"a", 1});
        w.key("list");
        w.begin_array();
        write_value(w, std::vector<Entry>{{"b", 2}});
        write_value(w, Entry{"c", 3});
        w.text("t");
        w.end_array();
        w.key("last");
        w.unsigned_integer(4);
        w.end_object();
        using oj = nlohmann::ordered_json;
        oj expected = oj::object();
        expected["first"] = {{"name", "a"}, {"count", 1}};
        expected["list"] =
            oj::array({oj::array({oj{{"name", "b"}, {"count", 2}}}), oj{{"name", "c"}, {"count", 3}}, "t"});
        expected["last"] = 4;
        EXPECT_EQ(std::move(w).take(), expected.dump(layout == vx::JsonWriter::Layout::Compact ? -1 : 2));
    }
}

}  // namespace
