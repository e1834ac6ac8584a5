/*
 * Checks the strict JSON reader and the writer against fixed texts, against each other and against
 * nlohmann/json. Small structs, each paired with a vx::Record specialization that lists its
 * members in order, are first read from literal texts, where the exact message and position of an
 * error or the resulting value is compared. The round-trip tests then pass generated data through
 * the writer, compare the bytes with nlohmann's dump and read them back, so a mistake shared by
 * reader and writer still shows. The generators draw from one seeded engine passed by reference,
 * so the order of the draws decides the data and a failure repeats on the next run.
 */
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <map>
#include <random>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "lib/json_reader.h"
#include "json_read_results.h"
#include "lib/json_writer.h"

namespace {

// Shaped like the stored records of the code index and the recent-projects file.
struct Pair {
    std::string name;
    std::uint64_t count = 0;
    // EXPECT_EQ on whole records needs this comparison, and the defaulted one in Index in turn
    // needs it on Pair, Snippet and Summary. A member added later is compared without further work
    // here.
    bool operator==(const Pair&) const = default;
};
// These structs are filled as aggregates from braced lists, by position. Declaring a constructor
// or reordering members would break or silently change those lists in the tests and in
// random_index.
struct Snippet {
    std::string file_path, kind, name, content;
    std::uint64_t start_line = 0, end_line = 0;
    bool operator==(const Snippet&) const = default;
};
struct Summary {
    std::string path;
    std::uint64_t line_count = 0;
    std::vector<std::string> symbols;
    bool operator==(const Summary&) const = default;
};
struct Index {
    Pair meta;
    std::vector<Snippet> snippets;
    // Iteration order is unspecified, so the text made from an Index has no fixed order for these
    // entries. Equality of two unordered maps ignores order, which is why a record read back can
    // still be compared directly.
    std::unordered_map<std::string, Summary> file_summaries;
    bool operator==(const Index&) const = default;
};
using PairMap = std::map<std::string, Pair>;
// With a single member, this record brings out the singular wording "with 1 element" in the length
// error. It has no comparison operator because the tests only ask for its error.
struct Wrapper {
    std::vector<Pair> items;
};

}  // namespace

// A specialization must stand in a namespace that encloses vx, so the unnamed namespace is closed
// before these and opened again after them. Each must also come before the first use that would
// instantiate vx::Record for its type.
template <>
struct vx::Record<Pair> {
    // This text, not the C++ type name, appears in messages such as "expected struct Pair with 2
    // elements".
    static constexpr std::string_view name = "Pair";
    // The order here carries meaning: it assigns the elements of the array form, so ["a",7] gives
    // name "a" and count 7, it decides which missing member is named first, and it is the order in
    // which the writer puts out members.
    static constexpr auto fields = std::make_tuple(field("name", &Pair::name), field("count", &Pair::count));
};
template <>
struct vx::Record<Snippet> {
    // Differs from the struct's own name, so an expected message must say "struct CodeSnippet", as
    // the length check on a five-element array does.
    static constexpr std::string_view name = "CodeSnippet";
    static constexpr auto fields =
        std::make_tuple(field("file_path", &Snippet::file_path), field("kind", &Snippet::kind),
                        field("name", &Snippet::name), field("content", &Snippet::content),
                        field("start_line", &Snippet::start_line), field("end_line", &Snippet::end_line));
};
template <>
struct vx::Record<Summary> {
    static constexpr std::string_view name = "FileSummary";
    static constexpr auto fields = std::make_tuple(
        field("path", &Summary::path), field("line_count", &Summary::line_count), field("symbols", &Summary::symbols));
};
template <>
struct vx::Record<Index> {
    static constexpr std::string_view name = "CodeIndex";
    // The three members hold a record, a list of records and a map of records, so one Index takes
    // reader and writer through each of these nestings.
    static constexpr auto fields = std::make_tuple(field("meta", &Index::meta), field("snippets", &Index::snippets),
                                                   field("file_summaries", &Index::file_summaries));
};
template <>
struct vx::Record<Wrapper> {
    static constexpr std::string_view name = "Wrapper";
    static constexpr auto fields = std::make_tuple(field("items", &Wrapper::items));
};

namespace {

using vx::json_tests::error_of;
using vx::json_tests::value_of;

// For a usize member the spelling of a number counts, not just its value: 1e2 is refused as
// floating point 100.0 and -0 as -0.0, while -1 is an integer with an invalid value.
// 18446744073709551616 is one past the 64-bit maximum, so it too is reported as floating point.
TEST(JsonReader, ErrorsNameTheProblemAndItsBytePosition) {
    struct Case {
        // Passed on as a NUL-terminated string, so a case cannot contain a NUL byte; the control
        // character case uses \x01 instead.
        const char* text;
        const char* error;
    };
    // Columns count the bytes taken so far on the line, and a newline sets the count back to 0.
    // {"name":"a"} is 12 bytes, so its missing member is reported at the closing brace, column 12.
    // A wrong scalar is reported at its last byte: null after {"name": ends at column 12. A wrong
    // array or object is reported before its bracket is taken: [1] in the same place gives column
    // 8.
    const Case cases[] = {
        // End of text, whitespace, byte-order mark, what follows the value.
        {"", "EOF while parsing a value at line 1 column 0"},
        {"  \n ", "EOF while parsing a value at line 2 column 1"},
        // A leading byte-order mark is skipped, and positions still count its three bytes.
        {"\xEF\xBB\xBF{\"name\":\"a\"}", "missing field `count` at line 1 column 15"},
        {"\xEF\xBB\xBF\xEF\xBB\xBF{}", "expected value at line 1 column 4"},
        {" \xEF\xBB\xBF{}", "expected value at line 1 column 2"},
        {R"({"name":"a","count":1} x)", "trailing characters at line 1 column 24"},
        {R"({"name":"a","count":1}{})", "trailing characters at line 1 column 23"},
        // Object form.
        {R"({"name":"a"})", "missing field `count` at line 1 column 12"},
        {R"({})", "missing field `name` at line 1 column 2"},
        {R"({"name":"a","name":"a","count":1})", "duplicate field `name` at line 1 column 18"},
        {R"({"name":"a","name" :1})", "duplicate field `name` at line 1 column 19"},
        {R"({"name")", "EOF while parsing an object at line 1 column 7"},
        {R"({"name":)", "EOF while parsing a value at line 1 column 8"},
        {R"({"name":"a",)", "EOF while parsing a value at line 1 column 12"},
        {R"({)", "EOF while parsing an object at line 1 column 1"},
        {R"({"name" "a"})", "expected `:` at line 1 column 9"},
        {R"({"name":"a" "count":1})", "expected `,` or `}` at line 1 column 13"},
        {R"({"name":"a",})", "trailing comma at line 1 column 13"},
        {R"({1:2})", "key must be a string at line 1 column 2"},
        {"{\n  \"name\": 5}", "invalid type: integer `5`, expected a string at line 2 column 11"},
        // Array form.
        {R"(["a"])", "invalid length 1, expected struct Pair with 2 elements at line 1 column 5"},
        {R"([])", "invalid length 0, expected struct Pair with 2 elements at line 1 column 2"},
        {R"(["a",1,2])", "trailing characters at line 1 column 8"},
        {R"(["a",1 2])", "trailing characters at line 1 column 8"},
        {R"(["a",1,])", "trailing comma at line 1 column 8"},
        {R"(["a" 1])", "expected `,` or `]` at line 1 column 6"},
        {R"(["a",1)", "EOF while parsing a list at line 1 column 6"},
        {R"(["a",)", "EOF while parsing a value at line 1 column 5"},
        {R"([,"a",1])", "expected value at line 1 column 2"},
        // A record given as another kind of value.
        {"null", "invalid type: null, expected struct Pair at line 1 column 4"},
        {"true", "invalid type: boolean `true`, expected struct Pair at line 1 column 4"},
        {R"("x\ty")", "invalid type: string \"x\\ty\", expected struct Pair at line 1 column 6"},
        {"-12", "invalid type: integer `-12`, expected struct Pair at line 1 column 3"},
        {"2.5e20", "invalid type: floating point `2.5e+20`, expected struct Pair at line 1 column 6"},
        // Members of the wrong kind.
        {R"({"name":null,"count":1})", "invalid type: null, expected a string at line 1 column 12"},
        {R"({"name":[1],"count":1})", "invalid type: sequence, expected a string at line 1 column 8"},
        {R"({"name": {},"count":1})", "invalid type: map, expected a string at line 1 column 9"},
        {R"({"name":"a","count":-1})", "invalid value: integer `-1`, expected usize at line 1 column 22"},
        {R"({"name":"a","count":3.0})", "invalid type: floating point `3.0`, expected usize at line 1 column 23"},
        {R"({"name":"a","count":1e2})", "invalid type: floating point `100.0`, expected usize at line 1 column 23"},
        {R"({"name":"a","count":-0})", "invalid type: floating point `-0.0`, expected usize at line 1 column 22"},
        {R"({"name":"a","count":"3"})", "invalid type: string \"3\", expected usize at line 1 column 23"},
        {R"({"name":"a","count":true})", "invalid type: boolean `true`, expected usize at line 1 column 24"},
        {R"({"name":"a","count":18446744073709551616})",
         "invalid type: floating point `1.8446744073709552e+19`, expected usize at line 1 column 40"},
        // Numbers.
        {R"({"name":"a","count":1e400})", "number out of range at line 1 column 25"},
        {R"({"name":"a","count":01})", "invalid number at line 1 column 22"},
        {R"({"name":"a","count":-})", "invalid number at line 1 column 22"},
        {R"({"name":"a","count":1.})", "invalid number at line 1 column 23"},
        {R"({"name":"a","count":1e})", "invalid number at line 1 column 23"},
        {R"({"name":"a","count":1)", "EOF while parsing an object at line 1 column 21"},
        {R"({"name":"a","count":1.)", "EOF while parsing a value at line 1 column 22"},
        // Strings and escapes.
        {R"({"name":"a)", "EOF while parsing a string at line 1 column 10"},
        {"{\"name\":\"a\x01\"}",
         "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 11"},
        {R"({"name":"\q"})", "invalid escape at line 1 column 11"},
        {R"({"name":"\u12"})", "invalid escape at line 1 column 15"},
        {R"({"name":"\u12)", "EOF while parsing a string at line 1 column 13"},
        {R"({"name":"\ud800x"})", "unexpected end of hex escape at line 1 column 16"},
        {R"({"name":"\ud800\u0041"})", "lone leading surrogate in hex escape at line 1 column 21"},
        {R"({"name":"\udc00"})", "lone leading surrogate in hex escape at line 1 column 15"},
        // Unknown members are skipped, but must be well-formed.
        {R"({"name":"a","count":1,"x":tru})", "expected ident at line 1 column 30"},
        {R"({"name":"a","count":1,"x":nul)", "EOF while parsing a value at line 1 column 29"},
        {R"({"name":"a","count":1,"x":@})", "expected value at line 1 column 27"},
        {R"({"name":"a","count":1,"x":{"y":[1,2,]}})", "trailing comma at line 1 column 37"},
        {R"({"name":"a","count":1,"x":[1 2]})", "expected `,` or `]` at line 1 column 30"},
        {R"({"name":"a","count":1,"x":{"y" 1}})", "expected `:` at line 1 column 32"},
        {R"({"name":"a","count":1,"x":{"y":1 "z":2}})", "expected `,` or `}` at line 1 column 34"},
        {R"({"name":"a","count":1,"x":{"y":1,}})", "trailing comma at line 1 column 34"},
        {R"({"name":"a","count":1,"x":{7:1}})", "key must be a string at line 1 column 28"},
        {R"({"name":"a","count":1,"x":{"y":[)", "EOF while parsing a list at line 1 column 32"},
        {R"({"name":"a","count":1,"x":{"y":1)", "EOF while parsing an object at line 1 column 32"},
        {R"({"name":"a","count":1,"x":"\x"})", "invalid escape at line 1 column 29"},
        {R"({"name":"a","count":1,"x":-.5})", "invalid number at line 1 column 28"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // error_of returns "(read without error)" for a text that is accepted, so a case that
        // stops failing shows up as a mismatch here.
        EXPECT_EQ(error_of<Pair>(c.text), c.error);
    }
}

TEST(JsonReader, ListsMapsAndNestedRecordsReportTheirOwnErrors) {
    // Column 0, because the opening brace is looked at but not taken when the kind of value is
    // wrong.
    EXPECT_EQ(error_of<std::vector<std::string>>("{}"), "invalid type: map, expected a sequence at line 1 column 0");
    EXPECT_EQ(error_of<std::vector<std::string>>(R"(["a",)"), "EOF while parsing a value at line 1 column 5");
    EXPECT_EQ(error_of<std::vector<std::string>>(R"(["a")"), "EOF while parsing a list at line 1 column 4");
    EXPECT_EQ(error_of<std::vector<std::string>>(R"(["a",])"), "trailing comma at line 1 column 6");
    EXPECT_EQ(error_of<std::vector<std::string>>(R"(["a" "b"])"), "expected `,` or `]` at line 1 column 6");
    EXPECT_EQ(error_of<PairMap>("[]"), "invalid type: sequence, expected a map at line 1 column 0");
    EXPECT_EQ(error_of<std::uint64_t>(" \"7\""), "invalid type: string \"7\", expected usize at line 1 column 4");
    // The inner record's missing member is reported at the inner closing brace.
    EXPECT_EQ(error_of<Index>(R"({"meta":{"name":"a"},"snippets":[],"file_summaries":{}})"),
              "missing field `count` at line 1 column 20");
    // Field order decides which missing member is named.
    EXPECT_EQ(error_of<Snippet>(R"({"file_path":"f","content":"c","start_line":1,"end_line":2})"),
              "missing field `kind` at line 1 column 59");
    // Too few elements are noticed at the closing bracket, byte 19, where the count of five is
    // known. Too many are noticed at the first extra element instead: in the next check the 3 is
    // byte 22.
    EXPECT_EQ(error_of<Snippet>(R"(["f","k","n","c",1])"),
              "invalid length 5, expected struct CodeSnippet with 6 elements at line 1 column 19");
    EXPECT_EQ(error_of<Snippet>(R"(["f","k","n","c",1,2,3])"), "trailing characters at line 1 column 22");
    EXPECT_EQ(error_of<Wrapper>("[]"), "invalid length 0, expected struct Wrapper with 1 element at line 1 column 2");
    // file_summaries is missing as well, but the wrong kind of value for snippets is met first, at
    // column 42, and ends the read before missing members are looked for.
    EXPECT_EQ(error_of<Index>(R"({"meta":{"name":"a","count":1},"snippets":{}})"),
              "invalid type: map, expected a sequence at line 1 column 42");
    EXPECT_EQ(error_of<Summary>(R"({"path":"p","line_count":1,"symbols":[1]})"),
              "invalid type: integer `1`, expected a string at line 1 column 39");
}

TEST(JsonReader, AcceptsBothRecordFormsAndSkipsUnknownMembers) {
    // Every text in the list below must give this same value, whatever its member order,
    // whitespace, byte-order mark or extra members. "Name" counts as unknown because keys are
    // matched by case, and 1e999 is accepted only because the member holding it is skipped; in
    // count, a number too large for a double is an error.
    const Pair expected{"a", 7};
    for (const char* text : {
             R"({"name":"a","count":7})",
             R"({"count":7,"name":"a"})",
             R"(["a",7])",
             "\xEF\xBB\xBF[\"a\",7]",
             " \t\r\n{ \"name\" : \"a\" , \"count\" : 7 } \n\n  ",
             R"({"n\u0061me":"a","count":7})",
             R"({"name":"a","extra":{"deep":[1,-2.5e-3,true,false,null,{"x":"\"}"}]},"count":7,"Name":1})",
             R"({"name":"a","count":7,"other":"\ud800"})",  // a skipped text is only checked for syntax
             R"({"name":"a","count":7,"big":1e999})",
         }) {
        SCOPED_TRACE(text);
        EXPECT_EQ(value_of<Pair>(text), expected);
    }
    EXPECT_EQ(value_of<Pair>(R"({"name":"a\"\\\/\b\f\n\r\t\u00e9\u4e2d\ud83d\ude00","count":18446744073709551615})"),
              (Pair{"a\"\\/\b\f\n\r\t\u00e9\u4e2d\U0001F600", 18446744073709551615u}));
    // A repeated map key keeps its later entry.
    const auto m = value_of<PairMap>(R"({"p":["a",1],"q":["b",2],"p":["c",3]})");
    // Three entries are read but p occurs twice, which leaves p and q. The values use the array
    // form, so that form is covered inside a map too.
    ASSERT_EQ(m.size(), 2u);
    EXPECT_EQ(m.at("p"), (Pair{"c", 3}));
}

TEST(JsonReader, SkipsUnknownMembersOfAnyDepthWithoutRecursion) {
    // Deep enough that a skip using one stack frame per level would be likely to exhaust the
    // stack.
    constexpr int depth = 100000;
    // The object opener carries a key, so repeating it gives {"k":{"k":...1...}}, which is
    // well-formed at each level.
    for (const auto& [open, close] :
         {std::pair{std::string("["), std::string("]")}, std::pair{std::string("{\"k\":"), std::string("}")}}) {
        std::string deep;
        for (int i = 0; i < depth; ++i) deep += open;
        deep += "1";
        for (int i = 0; i < depth; ++i) deep += close;
        EXPECT_EQ(value_of<Pair>(R"({"name":"a","deep":)" + deep + R"(,"count":1})"), (Pair{"a", 1}));
        // The same value left open is reported, not run past.
        const std::string text =
            R"({"name":"a","count":1,"deep":)" + deep.substr(0, deep.size() - 1) + (open == "[" ? "}" : "]") + "}";
        // The last closer is replaced by the other kind, so after 99999 correct closers the
        // outermost array meets } or the outermost object meets ]. Only the wording is checked, as
        // the position depends on the depth.
        EXPECT_NE(error_of<Pair>(text).find(open == "[" ? "expected `,` or `]`" : "expected `,` or `}`"),
                  std::string::npos);
    }
}

// ---- round trips through the writer ----------------------------------------------------------------

std::string random_text(std::mt19937_64& rng) {
    // Characters with a short escape, control characters without one, DEL, which is above the
    // control range, and code points of two, three and four UTF-8 bytes up to the last one,
    // 0x10FFFF. Drawing from this list in a quarter of the cases makes escapes frequent.
    static const char32_t specials[] = {U'"',  U'\\', U'/', U'\b',  U'\f',   U'\n',    U'\r', U'\t', 0x00, 0x1b, 0x7f,
                                        U'中', U'文', 0xe9, 0xFFFD, 0x1F600, 0x10FFFF, U'{',  U'}',  U'[', U','};
    std::string s;
    // Counts code points, not bytes: 0 to 23 of them, so at most 92 bytes. Empty texts occur too.
    const int len = static_cast<int>(rng() % 24);
    for (int i = 0; i < len; ++i) {
        char32_t cp;
        switch (rng() % 4) {
            case 0: cp = specials[rng() % std::size(specials)]; break;
            case 1: cp = static_cast<char32_t>(rng() % 0x80); break;
            // This range ends at 0xD7FF and the next begins at 0xE000, which leaves out the
            // surrogates. They have no valid UTF-8 form, and nlohmann's dump throws on invalid
            // UTF-8 by default.
            case 2: cp = static_cast<char32_t>(0x80 + rng() % (0xD800 - 0x80)); break;
            default: cp = static_cast<char32_t>(0xE000 + rng() % (0x110000 - 0xE000)); break;
        }
        // Encodes the code point as UTF-8, six bits to each trailing byte. U+4E2D takes the
        // three-byte branch: 0xE0|0x4, 0x80|0x38, 0x80|0x2D, giving E4 B8 AD.
        if (cp < 0x80) {
            s.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            s.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            s.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            s.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            s.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            s.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            s.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            s.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            s.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            s.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
    return s;
}

std::uint64_t random_count(std::mt19937_64& rng) {
    // One digit, up to five digits, or the full 64-bit range, so that short numbers appear as
    // often as those of about twenty digits.
    switch (rng() % 3) {
        case 0: return rng() % 10;
        case 1: return rng() % 100000;
        default: return rng();
    }
}

Index random_index(std::mt19937_64& rng) {
    Index index;
    // Elements of a braced list are evaluated left to right, so the text is drawn before the
    // count. As arguments of an ordinary function call the two draws would have no fixed order.
    index.meta = {random_text(rng), random_count(rng)};
    const int snippets = static_cast<int>(rng() % 6);
    for (int i = 0; i < snippets; ++i)
        index.snippets.push_back({random_text(rng), random_text(rng), random_text(rng), random_text(rng),
                                  random_count(rng), random_count(rng)});
    const int files = static_cast<int>(rng() % 4);
    for (int i = 0; i < files; ++i) {
        Summary s{random_text(rng), random_count(rng), {}};
        const int symbols = static_cast<int>(rng() % 3);
        for (int k = 0; k < symbols; ++k) s.symbols.push_back(random_text(rng));
        // Two equal paths, such as two empty ones, leave one entry holding the later summary, so
        // the map can be smaller than the number drawn.
        index.file_summaries[random_text(rng)] = s;
    }
    return index;
}

// The same record as an insertion-ordered document, for the oracle.
nlohmann::ordered_json as_document(const Index& index) {
    using oj = nlohmann::ordered_json;
    // Starts as an array so that an Index without snippets dumps as []; a default-constructed
    // value would dump as null. The same holds for the object made for the summaries.
    oj snippets = oj::array();
    for (const auto& s : index.snippets)
        snippets.push_back(oj{{"file_path", s.file_path},
                              {"kind", s.kind},
                              {"name", s.name},
                              {"content", s.content},
                              {"start_line", s.start_line},
                              {"end_line", s.end_line}});
    oj summaries = oj::object();
    // Walks the same unmodified map that the writer is given, so the iteration order is the same
    // both times and the dumps can be compared byte for byte.
    for (const auto& [path, s] : index.file_summaries)
        summaries[path] = oj{{"path", s.path}, {"line_count", s.line_count}, {"symbols", s.symbols}};
    // A braced list whose elements are all pairs starting with a string becomes an object. The
    // insertion-ordered type keeps members in the order written here, which must match the Record
    // fields; plain nlohmann::json would sort them by key.
    return oj{{"meta", {{"name", index.meta.name}, {"count", index.meta.count}}},
              {"snippets", snippets},
              {"file_summaries", summaries}};
}

TEST(JsonRoundTrip, RandomRecordsReadBackEqualInBothLayouts) {
    std::mt19937_64 rng(20261215);
    for (int i = 0; i < 500; ++i) {
        const Index index = random_index(rng);
        const std::string compact = vx::write_json_compact(index);
        const std::string indented = vx::write_json_indented(index);
        // An independent writer makes the same bytes, so the text is standard JSON with the agreed escapes.
        const auto doc = as_document(index);
        // A difference in bytes ends the test at once, while the value checks below let the loop
        // go on.
        ASSERT_EQ(compact, doc.dump());
        ASSERT_EQ(indented, doc.dump(2));
        EXPECT_EQ(value_of<Index>(compact), index);
        EXPECT_EQ(value_of<Index>(indented), index);
    }
}

// Texts are written and read sixteen bytes and four kilobytes at a time: escapes on and around those
// edges, long plain runs, and every escape form on reading (\u with surrogate pairs included).
TEST(JsonRoundTrip, LongTextsWithEscapesAtEveryEdge) {
    std::vector<std::string> texts;
    // One below, at and one above 16, 32 and 4096 bytes, plus a length that spans several
    // 4096-byte blocks.
    for (const std::size_t size : {15u, 16u, 17u, 31u, 32u, 33u, 4095u, 4096u, 4097u, 10000u}) {
        texts.push_back(std::string(size, 'a'));
        // First, middle and last byte, then both sides of the first 16-byte edge. For a size of 16
        // the last byte is also position 15, which only repeats a text.
        for (const std::size_t at : {std::size_t{0}, size / 2, size - 1, std::size_t{15}, std::size_t{16}}) {
            // Skips positions beyond the end, such as 15 and 16 in a text of 15 bytes, where the
            // write below would be out of range.
            if (at >= size) continue;
            for (const char special : {'"', '\\', '\n', '\x01'}) {
                std::string t(size, 'b');
                t[at] = special;
                texts.push_back(t);
            }
        }
        // Whole copies are appended, so no multi-byte character is cut and the result may exceed
        // size. A copy is 16 bytes, and 17 asks for two. Its tab and two quotes grow by one byte
        // each when written, so copies are 19 bytes apart on reading and the escapes shift against
        // the 16-byte steps.
        std::string mixed;
        while (mixed.size() < size) mixed += "中文\t\"q\" 😀 ";
        texts.push_back(mixed);
    }
    for (const std::string& text : texts) {
        // Traces the length only, since a text can run to 10000 bytes.
        SCOPED_TRACE(text.size());
        const std::string written = vx::write_json_compact(text);
        ASSERT_EQ(written, nlohmann::json(text).dump());
        // Starting from a non-empty string shows that append_json_string keeps what is already
        // there and adds exactly the bytes that write_json_compact produces.
        std::string appended = "x";
        vx::append_json_string(appended, text);
        ASSERT_EQ(appended, "x" + written);
        EXPECT_EQ(value_of<std::string>(written), text);
        // Every non-ASCII character as \uXXXX, beyond the BMP as a surrogate pair.
        EXPECT_EQ(value_of<std::string>(nlohmann::json(text).dump(-1, ' ', true)), text);
    }
}

TEST(JsonRoundTrip, FloatsReadBackExactlyWithTheFewestDigits) {
    std::mt19937_64 rng(7);
    for (int i = 0; i < 20000; ++i) {
        double v;
        // Taking all 64 bits as a double spreads the values over the whole range of exponents,
        // very small and very large ones included.
        const std::uint64_t bits = rng();
        std::memcpy(&v, &bits, sizeof v);
        // Infinities and NaN have no JSON number form, so these draws are passed over.
        if (!std::isfinite(v)) continue;
        // Every second value has at most three decimals, from -1000.0 to 999.999: a draw of
        // 1234567 gives 234567 / 1000 = 234.567. The cast to a signed type comes before the
        // subtraction, which would otherwise wrap around for draws below 1000000.
        if (i % 2) v = static_cast<double>(static_cast<std::int64_t>(rng() % 2000000) - 1000000) / 1000.0;
        std::string text;
        vx::append_json_float(text, v);
        SCOPED_TRACE(text);
        const auto parsed = nlohmann::json::parse(text);
        // nlohmann reads a number without a point or exponent as an integer, so a whole value must
        // still be written with one of them to pass.
        ASSERT_TRUE(parsed.is_number_float());
        EXPECT_EQ(parsed.get<double>(), v);
        // No fewer digits would do: the shortest form from the standard library has as many.
        char buf[64];
        // Without a precision argument, to_chars gives the shortest form that reads back to the
        // same double. That is at most 24 characters here: sign, 17 digits, point and an exponent
        // like e-308. No terminating NUL is written, so the view below takes its length from
        // res.ptr.
        auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
        std::string_view shortest(buf, static_cast<std::size_t>(res.ptr - buf));
        // Reduces a number to its significant digits, so that fixed and scientific spellings can
        // be compared: 234.567 and 2.34567e+02 both give 234567, and 100.0 and 1e+02 both give 1.
        const auto digits = [](std::string_view s) {
            s = s.substr(0, s.find_first_of("eE"));
            std::string d;
            for (char c : s)
                if (c >= '0' && c <= '9') d.push_back(c);
            // For zero, only 0 digits are left and nothing else is found, so the whole string is
            // erased. The next line then finds nothing either, and npos + 1 wraps to 0, which is a
            // valid start for erasing an empty string.
            d.erase(0, d.find_first_not_of('0'));
            d.erase(d.find_last_not_of('0') + 1);
            return d;
        };
        // Compares the digits themselves, so a text of the right length that rounds to other
        // digits fails as well.
        EXPECT_EQ(digits(text), digits(shortest));
    }
}

}  // namespace
