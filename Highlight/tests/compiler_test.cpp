/*
 * Turns small JSON descriptions into SyntaxRule objects and checks both the accepted and the
 * refused ones. withRule wraps a rule in a minimal description, and compile hands it to a
 * SyntaxRuleCompiler with a new StyleMapping, so ids in one test do not depend on another.
 * Refusals are judged by the code and message of SyntaxRuleParseError, or by the JSON library's
 * own exceptions. Accepted descriptions are judged by the rule's fields: states, fused patterns,
 * group offsets, variables and style ids. Tests that need ids or a compiler to last across several
 * compiles build both themselves.
 */
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "support.h"

namespace lumatrace {
namespace {

// The mapping lives only for this call, so style ids start afresh each time. After an inline
// compile the names are read through the returned rule's styleMapping; a test about shared ids has
// to keep a StyleMapping of its own.
std::shared_ptr<SyntaxRule> compile(const std::string& json, bool inlineStyle = false) {
    StyleMapping styles;
    return SyntaxRuleCompiler(styles, inlineStyle).compile(json);
}

// A description with one default state holding `rule`, and whatever else `extra` adds at the top level.
std::string withRule(const std::string& rule, const std::string& extra = "") {
    // extra goes in front of "states", so it must bring its own trailing comma. rule may be empty
    // or hold several objects parted by commas: with an empty rule and "blockPairs":[1], as extra,
    // the text ends in "blockPairs":[1],"states":{"default":[]}}.
    return R"~({"name":"t","fileExtension":".t",)~" + extra + R"~("states":{"default":[)~" + rule + "]}}";
}

// A missing property mostly gives MissProperty and one of the wrong kind PropertyInvalid, but the
// table also fixes the exceptions: a rule without a pattern or styling counts as invalid, and a
// block pair that is a number counts as lacking its start.
TEST(SyntaxCompiler, ReportsEachFaultWithItsCodeAndSubject) {
    struct Case {
        const char* name;
        std::string json;
        bool inlineStyle;
        std::int32_t code;
        std::string message;
    };
    // head has no opening brace and ends in a comma, so a case adds "{" in front and at least one
    // more property behind.
    const std::string head = R"~("name":"t","fileExtension":".t",)~";
    // The message is the subject alone, and nested subjects carry their index from 0: in styles
    // [{"name":"a"},"b"] the second element is reported as styles[1], and the number in tags
    // ["bold",2] as styles[0].tags[1]. The style cases set inlineStyle, because without it a
    // description may leave styles out.
    const Case cases[] = {
        {"array root", "[]", false, MissProperty, "name"},
        {"no name", R"~({"fileExtension":".t","states":{}})~", false, MissProperty, "name"},
        {"name not text", R"~({"name":3,"fileExtension":".t","states":{}})~", false, PropertyInvalid, "name"},
        {"no extension", R"~({"name":"t","states":{}})~", false, MissProperty, "fileExtensions or fileExtension"},
        {"number among extensions", R"~({"name":"t","fileExtensions":[".a",1],"states":{}})~", false, PropertyInvalid,
         "fileExtensions"},
        {"extensions not a list", R"~({"name":"t","fileExtensions":".a","states":{}})~", false, PropertyInvalid,
         "fileExtensions"},
        {"extension not text", R"~({"name":"t","fileExtension":1,"states":{}})~", false, PropertyInvalid,
         "fileExtension"},
        {"inline without styles", "{" + head + R"~("states":{}})~", true, MissProperty, "styles"},
        {"styles not a list", "{" + head + R"~("styles":{},"states":{}})~", true, PropertyInvalid, "styles"},
        {"style not an object", "{" + head + R"~("styles":[{"name":"a"},"b"],"states":{}})~", true, PropertyInvalid,
         "styles[1]"},
        {"style without name", "{" + head + R"~("styles":[{}],"states":{}})~", true, MissProperty, "styles[0].name"},
        {"tags not a list", "{" + head + R"~("styles":[{"name":"a","tags":"bold"}],"states":{}})~", true,
         PropertyInvalid, "styles[0].tags"},
        {"tag not text", "{" + head + R"~("styles":[{"name":"a","tags":["bold",2]}],"states":{}})~", true,
         PropertyInvalid, "styles[0].tags[1]"},
        {"variables not an object", "{" + head + R"~("variables":[],"states":{}})~", false, PropertyInvalid,
         "variables"},
        {"variable not text", "{" + head + R"~("variables":{"v":1},"states":{}})~", false, PropertyInvalid, "v"},
        {"no states", R"~({"name":"t","fileExtension":".t"})~", false, MissProperty, "states"},
        {"states not an object", "{" + head + R"~("states":[]})~", false, PropertyInvalid, "states"},
        {"state not a list", "{" + head + R"~("states":{"main":{}}})~", false, PropertyInvalid, "main"},
        {"entry not an object", withRule(R"~("a")~"), false, PropertyInvalid, "state element"},
        {"line-end state not text", withRule(R"~({"onLineEndState":1})~"), false, PropertyInvalid, "onLineEndState"},
        {"no pattern", withRule(R"~({"style":"a"})~"), false, PropertyInvalid, "pattern"},
        {"no styling", withRule(R"~({"pattern":"a"})~"), false, PropertyInvalid, "style/styles"},
        {"group styles not a list", withRule(R"~({"pattern":"a","styles":{}})~"), false, PropertyInvalid, "styles"},
        {"odd group styles", withRule(R"~({"pattern":"(a)","styles":[1,"x",2]})~"), false, PropertyInvalid,
         "styles elements count % 2 != 0"},
        {"unknown target state", withRule(R"~({"pattern":"a","style":"x","state":"nowhere"})~"), false, PropertyInvalid,
         "state: nowhere"},
        {"unknown line-end state", withRule(R"~({"onLineEndState":"nowhere"})~"), false, PropertyInvalid,
         "onLineEndState: nowhere"},
        {"block pairs not a list", withRule("", R"~("blockPairs":{},)~"), false, PropertyInvalid, "blockPairs"},
        {"block pair not an object", withRule("", R"~("blockPairs":[1],)~"), false, MissProperty, "start"},
        {"block pair without end", withRule("", R"~("blockPairs":[{"start":"{"}],)~"), false, MissProperty, "end"},
    };
    // compile may throw something other than SyntaxRuleParseError; the catch lets that through,
    // which fails the test and skips the remaining cases.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            compile(c.json, c.inlineStyle);
            // ADD_FAILURE records the miss and lets the remaining cases run, where FAIL would
            // leave the test at the first one.
            ADD_FAILURE() << "compiled";
        } catch (const SyntaxRuleParseError& error) {
            EXPECT_EQ(error.code(), c.code);
            EXPECT_EQ(error.message(), c.message);
        }
    }
}

// what() is a fixed text chosen by the code alone; the detail, here "m", is reached through
// message(). Codes with no text of their own, positive ones included, share "Unknown error".
TEST(SyntaxCompiler, ErrorTextsFollowTheCode) {
    const std::pair<std::int32_t, const char*> texts[] = {
        {-1, "Miss property"}, {-2, "Property invalid"}, {-3, "Pattern invalid"}, {-4, "State invalid"},
        {-5, "Json invalid"},  {-6, "Unknown error"},    {-7, "Unknown error"},   {12, "Unknown error"}};
    for (const auto& [code, text] : texts) EXPECT_STREQ(SyntaxRuleParseError(code, "m").what(), text) << code;
}

TEST(SyntaxCompiler, BadPatternCarriesTheLibraryTextAndThePattern) {
    try {
        // The parenthesis is left open, so the JSON is good and the failure comes from compiling
        // the pattern.
        compile(withRule(R"~({"pattern":"(a","style":"x"})~"));
        FAIL() << "compiled";
    } catch (const SyntaxRuleParseError& error) {
        EXPECT_EQ(error.code(), PatternInvalid);
        EXPECT_STREQ(error.what(), "Pattern invalid");
        // The library's text is searched for as a part, since the wording in front of it is not
        // fixed here. The end is fixed: ": " and the two characters of the pattern make the four
        // compared below.
        EXPECT_NE(error.message().find("end pattern with unmatched parenthesis"), std::string::npos) << error.message();
        EXPECT_EQ(error.message().substr(error.message().size() - 4), ": (a");
    }
}

// A value that is present but of the wrong kind can get past the compiler's checks and fail when
// it is read. Callers therefore have to expect the JSON library's exceptions beside
// SyntaxRuleParseError.
TEST(SyntaxCompiler, ValuesReadWithoutOwnCheckRaiseTheReadersErrors) {
    EXPECT_THROW(compile(""), nlohmann::json::parse_error);
    EXPECT_THROW(compile(R"~({"name":"t",})~"), nlohmann::json::parse_error);
    EXPECT_THROW(compile(withRule(R"~({"pattern":1,"style":"x"})~")), nlohmann::json::type_error);
    EXPECT_THROW(compile(withRule(R"~({"pattern":"a","style":1})~")), nlohmann::json::type_error);
    // Two elements pass the even-count check, and the pair then fails on reading: here because the
    // style is a number, on the next line because the group number is text.
    EXPECT_THROW(compile(withRule(R"~({"pattern":"(a)","styles":[1,2]})~")), nlohmann::json::type_error);
    EXPECT_THROW(compile(withRule(R"~({"pattern":"(a)","styles":["1","x"]})~")), nlohmann::json::type_error);
    // A style with no name gives MissProperty; a name that is a number gets as far as the read and
    // fails there.
    EXPECT_THROW(compile(R"~({"name":"t","fileExtension":".t","styles":[{"name":1}],"states":{}})~", true),
                 nlohmann::json::type_error);
}

TEST(SyntaxCompiler, SmallestDescriptionsCompile) {
    // "t" is kept as written, with no dot added, and an object without any state is accepted.
    auto rule = compile(R"~({"name":"t","fileExtension":"t","states":{}})~");
    EXPECT_EQ(rule->getName(), "t");
    EXPECT_TRUE(rule->states.empty());
    EXPECT_EQ(rule->fileExtensions, std::set<std::string>{"t"});
    EXPECT_TRUE(rule->inlineStyles.empty());

    // The text starts with a UTF-8 byte order mark, which the JSON reader skips. The extension
    // list is empty but present, and that is enough.
    auto none = compile(
        "\xEF\xBB\xBF"
        R"~({"name":"t","fileExtensions":[],"states":{}})~");
    EXPECT_TRUE(none->fileExtensions.empty());
    // fileExtension is only read when fileExtensions is absent.
    auto both = compile(R"~({"name":"t","fileExtensions":[".a"],"fileExtension":7,"states":{}})~");
    // A number as fileExtension is refused when it is read, so the successful compile shows that
    // the 7 was passed over.
    EXPECT_EQ(both->fileExtensions, std::set<std::string>{".a"});
}

// Six hex digits get the alpha FF, so 569CD6 becomes 0xFF569CD6; eight digits carry their alpha in
// front and are taken as they stand. The leading # is optional. Another digit count or a non-hex
// character gives 0 instead of an exception.
TEST(SyntaxCompiler, ColourTexts) {
    const std::pair<const char*, std::uint32_t> cases[] = {{"#569CD6", 0xFF569CD6u},
                                                           {"569CD6", 0xFF569CD6u},
                                                           {"#FF569CD6", 0xFF569CD6u},
                                                           {"#80102030", 0x80102030u},
                                                           {"#12", 0},
                                                           {"#56GCD6", 0},
                                                           {"", 0},
                                                           {"#", 0},
                                                           {"#1234567", 0}};
    for (const auto& [text, color] : cases) EXPECT_EQ(static_cast<std::uint32_t>(parseColor(text)), color) << text;
}

// Ids follow the order in which names are first met, declared styles before those used by rules:
// kw is 1, str is 2 and undeclared is 3. The second kw keeps id 1 and replaces the whole look, so
// the bold of the first is gone.
TEST(SyntaxCompiler, InlineStylesTakeTheirLookAndKeepOneIdPerName) {
    auto rule = compile(R"~({"name":"t","fileExtension":".t","styles":[
        {"name":"kw","foreground":"#FF569CD6","tags":["bold","shiny"]},
        {"name":"str","background":"#102030","tags":["italic","strikethrough"]},
        {"name":"kw","foreground":"#010203"}],
        "states":{"default":[{"pattern":"a","style":"kw"},{"pattern":"b","style":"undeclared"}]}})~",
                        true);
    ASSERT_TRUE(rule->styleMapping);
    const StyleMapping& ids = *rule->styleMapping;
    EXPECT_EQ(ids.getStyleName(1), "kw");
    EXPECT_EQ(ids.getStyleName(2), "str");
    EXPECT_EQ(ids.getStyleName(3), "undeclared");
    // undeclared has an id but no look, so two entries stand against three names.
    ASSERT_EQ(rule->inlineStyles.size(), 2u);
    const InlineStyle kw = rule->inlineStyles.at(1);
    EXPECT_EQ(static_cast<std::uint32_t>(kw.foreground), 0xFF010203u);
    EXPECT_FALSE(kw.isBold);  // the later declaration replaced the first
    const InlineStyle str = rule->inlineStyles.at(2);
    EXPECT_EQ(static_cast<std::uint32_t>(str.background), 0xFF102030u);
    EXPECT_TRUE(str.isItalic && str.isStrikethrough && !str.isBold);

    // Compiled again with a single kw, because the repeated declaration above hides whether its
    // tags were read. "shiny" is not a known tag and is passed over without an error.
    auto tags = compile(
        R"~({"name":"t","fileExtension":".t","styles":[{"name":"kw","tags":["bold","shiny"]}],"states":{}})~", true);
    const InlineStyle look = tags->inlineStyles.at(1);
    EXPECT_TRUE(look.isBold);
    EXPECT_FALSE(look.isItalic || look.isStrikethrough);
}

// A name without a variable stays in the pattern as written, and so does a reference back to a
// variable that is being expanded; the second rule is what makes the expansion end.
TEST(SyntaxCompiler, VariablesExpandThroughAnyDepth) {
    auto rule = compile(withRule(R"~({"pattern":"${a}|${nope}|${self}","style":"x"})~",
                                 R"~("variables":{"c":"z","a":"x${b}","b":"${c}y","self":"q${self}"},)~"));
    // b is ${c}y with c = z, giving zy, and a is x followed by b, giving xzy.
    EXPECT_EQ(rule->variables.at("a"), "xzy");
    EXPECT_EQ(rule->variables.at("self"), "q${self}");
    EXPECT_EQ(rule->states.at(0).rules.at(0).pattern, "xzy|${nope}|q${self}");
    // A cycle through two variables ends as well.
    auto cycle = expandVariables({{"p", "1${q}"}, {"q", "2${p}"}});
    // p starts as 1${q}, q brings in 2${p}, and that inner ${p} is left alone because p is already
    // open: 12${p}.
    EXPECT_EQ(cycle.at("p"), "12${p}");
}

// Each rule is wrapped in a group of its own, so the group that took part in the match tells which
// rule matched.
TEST(SyntaxCompiler, FusesRulesIntoOneAlternationWithGroupOffsets) {
    auto rule =
        compile(withRule(R"~({"pattern":"(a)(b)","styles":[1.9,"x",true,"y"]},{"pattern":"c(d)","style":"z"})~"));
    const SyntaxState& state = rule->states.at(0);
    EXPECT_EQ(state.matcherPattern, "((a)(b))|(c(d))");
    EXPECT_EQ(state.groupCount, 5);
    ASSERT_EQ(state.rules.size(), 2u);
    // The groups of the fused pattern count from 1: the first rule's wrapper is 1, a is 2, b is 3,
    // the second wrapper is 4 and d is 5. An offset is the wrapper's number, so the next one is
    // offset + groupCount + 1 = 1 + 2 + 1 = 4.
    EXPECT_EQ(state.rules[0].groupOffset, 1);
    EXPECT_EQ(state.rules[1].groupOffset, 4);
    EXPECT_EQ(state.rules[0].groupCount, 2);
    // 1.9 is cut to 1 and true is 1: both name group 1, the later wins.
    EXPECT_EQ(state.rules[0].groupStyles.size(), 1u);
    EXPECT_EQ(state.rules[0].groupStyles.count(1), 1u);
}

// default takes 0 wherever it stands in the description. The others count from 1 by byte value,
// which puts the capital B of Beta before the a of alpha.
TEST(SyntaxCompiler, NumbersStatesInByteOrderOfTheirNames) {
    auto rule = compile(R"~({"name":"t","fileExtension":".t","states":{
        "zeta":[{"onLineEndState":"alpha"},{"onLineEndState":"default"}],"default":[{"pattern":"a","style":"x","state":"zeta"}],
        "alpha":[],"Beta":[]}})~");
    EXPECT_EQ(rule->stateIds.at("default"), 0);
    EXPECT_EQ(rule->stateIds.at("Beta"), 1);
    EXPECT_EQ(rule->stateIds.at("alpha"), 2);
    EXPECT_EQ(rule->stateIds.at("zeta"), 3);
    // zeta is reached by its number although that depends on all the other names, so ids have to
    // be settled before targets are looked up.
    EXPECT_EQ(rule->states.at(0).rules[0].gotoState, 3);
    EXPECT_EQ(rule->states.at(3).onLineEndState, 0);  // the last line-end entry counts
    // A state without patterns has an empty matcher pattern but still keeps its id.
    EXPECT_EQ(rule->states.at(2).matcherPattern, "");

    // Without a default state, 0 stays unused.
    auto noDefault = compile(R"~({"name":"t","fileExtension":".t","states":{"only":[]}})~");
    EXPECT_EQ(noDefault->stateIds.at("only"), 1);
    // Looking up the unused 0 gives null, so callers have to test the result.
    EXPECT_EQ(noDefault->findState(0), nullptr);
}

TEST(SyntaxCompiler, FromFileRefusesMissingAndEmptyFiles) {
    // The process id in the name keeps test processes running at the same time out of each other's
    // directory.
    const auto dir = std::filesystem::temp_directory_path() / ("lumatrace-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto empty = dir / "empty.json";
    std::ofstream(empty).close();
    const auto good = dir / "good.json";
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before the compiler reads it.
    std::ofstream(good) << R"~({"name":"fromfile","fileExtension":".f","states":{}})~";
    StyleMapping styles;
    SyntaxRuleCompiler compiler(styles, false);
    // A path that names a directory is reported like a missing file. A file of zero bytes has a
    // code of its own and does not reach the JSON reader as empty text.
    const std::pair<std::string, std::int32_t> cases[] = {
        {dir.string(), FileNotExist}, {(dir / "missing.json").string(), FileNotExist}, {empty.string(), FileInvalid}};
    for (const auto& [path, code] : cases) {
        try {
            compiler.compileFromFile(path);
            ADD_FAILURE() << path;
        } catch (const SyntaxRuleParseError& error) {
            EXPECT_EQ(error.code(), code);
            EXPECT_EQ(error.message(), (code == FileNotExist ? "File does not exist: " : "File invalid: ") + path);
            // The two file codes have no text in what(), so the reason is only in code() and
            // message().
            EXPECT_STREQ(error.what(), "Unknown error");
        }
    }
    EXPECT_EQ(compiler.compileFromFile(good.string())->getName(), "fromfile");
    std::filesystem::remove_all(dir);
}

// The first rule is sound and names the style "first" before the second rule's pattern fails. Ids
// handed out on the way must not stay in the shared mapping.
TEST(SyntaxCompiler, FailedCompileTakesNoSharedStyleIds) {
    StyleMapping styles;
    SyntaxRuleCompiler compiler(styles, false);
    EXPECT_THROW(compiler.compile(withRule(R"~({"pattern":"a","style":"first"},{"pattern":"(","style":"x"})~")),
                 SyntaxRuleParseError);
    // An id without a name reads as "default", so this shows that 1 is still free; the next
    // compile then gives it to "second".
    EXPECT_EQ(styles.getStyleName(1), "default");
    compiler.compile(withRule(R"~({"pattern":"a","style":"second"})~"));
    EXPECT_EQ(styles.getStyleName(1), "second");
}

// The lowest free id from 1 up is handed out: a gets 1, and b skips the registered 2 and gets 3. A
// known name gets its id back, and "default" is 0 from the start.
TEST(StyleMapping, HandsOutFreeIdsInOrderOfFirstUse) {
    StyleMapping ids;
    ids.registerStyle("taken", 2);
    EXPECT_EQ(ids.getOrCreateStyleId("a"), 1);
    EXPECT_EQ(ids.getOrCreateStyleId("b"), 3);
    EXPECT_EQ(ids.getOrCreateStyleId("a"), 1);
    EXPECT_EQ(ids.getOrCreateStyleId("default"), 0);
    // Registering a known name again moves the name to the new id, while the old id goes on naming
    // it, so results that hold the old id can still be resolved.
    ids.registerStyle("a", 9);
    EXPECT_EQ(ids.getStyleName(1), "a");  // the former id still names it
    EXPECT_EQ(ids.getOrCreateStyleId("a"), 9);
    EXPECT_EQ(ids.getStyleName(12345), "default");
}

}  // namespace
}  // namespace lumatrace
