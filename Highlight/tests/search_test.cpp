// The shortcuts of the search: first characters read from a pattern, bytes a line must hold, and rules
// searched apart. Each is held against Oniguruma itself and against the fused alternation.
#include <gtest/gtest.h>

#include <random>

#include "first_chars.h"
#include "match_at.h"
#include "support.h"

namespace lumatrace {
namespace {

std::vector<std::string> settingsFiles() {
    return {"vexorin-inlineStyle.json", "java-syntax.json", "json-syntax.json"};
}

std::shared_ptr<SyntaxRule> compileSettings(const std::string& file) {
    StyleMapping styles;
    return SyntaxRuleCompiler(styles, true).compile(testing::readFile(std::string(testing::kSettingsDir) + "/" + file));
}

// Lines to search in: the corpus, and pieces of every language the settings describe, mixed at random.
std::vector<std::string> sampleLines() {
    std::vector<std::string> lines;
    for (const char* file : {"program.vx", "astral.vx", "crlf.vx"}) {
        std::string text = testing::readFile(std::string(testing::kCorpusDir) + "/" + file);
        for (const DocumentLine& line : splitLines(text)) lines.push_back(line.text);
    }
    std::vector<std::string> pieces = testing::vexorinPieces();
    pieces.insert(pieces.end(), {"\"串\\\"\"", "\t", "public class A {", "0x1F", "true", "null",
                                 "{\"k\": [1, -2.5e+3]}", "\\u00e9", "import java.util.*;", "@Override", "是否", "_$",
                                 "退出循环", "属性写", "a<b,c>", "映射<文本<整数>>", "\xC2\xA0", "\xE3\x80\x80"});
    std::mt19937 random(46);
    for (int i = 0; i < 400; ++i) {
        std::string line;
        for (int k = std::uniform_int_distribution<int>(0, 8)(random); k > 0; --k)
            line += pieces[std::uniform_int_distribution<std::size_t>(0, pieces.size() - 1)(random)];
        lines.push_back(line);
    }
    return lines;
}

TEST(FirstChars, ReadsWhatAPatternCanStartWith) {
    struct Case {
        const char* pattern;
        bool known;
        std::string admitted;  // each must be admitted
        std::string refused;   // each must not
    };
    const Case cases[] = {
        {"abc", true, "a", "bcA "},
        {"\\b(如果|且|或)\\b", true, "如且或", "果a 中"},
        {"(?:x|y)+z", true, "xy", "z"},
        {"a?b*c", true, "abc", "d"},
        {"(?=q)r", true, "r", "q"},  // lookahead consumes nothing
        {"(?<!p)s", true, "s", "p"},
        {"[a-c\\d_]", true, "abc05_", "d-"},
        {"[^a-z]", true, "A0 中", "am"},  // beyond ASCII a negated class admits everything
        {"\\w", true, "aZ9_中", " -"},
        {"\\S", true, "a!中", " \t"},
        {"[\\p{Han}$]", true, "$中", "a"},
        {"x{2,3}", true, "x", "{"},
        {"x{,}", true, "x", "{,"},  // not an interval: "{", ",", "}" are characters after the "x"
        {"\\.\\(\\[", true, ".", "(["},
        {"(?m:a)", true, "a", "b"},
        {"[\\b]", true, "\b", "b"},
        // Unknown: may start anywhere, or nothing to go by.
        {"", false, "a", ""},
        {"a*", false, "b", ""},  // matches the empty text
        {"a|", false, "b", ""},
        {"(?i)a", false, "A", ""},  // case folding
        {"(a)\\1", false, "", ""},  // back-reference: starts with "a", but the reading stops there
        {".", false, "", ""},
        {"\\p{Alpha}", false, "", ""},
        {"\\x41", false, "", ""},
        {"[[:alpha:]]", false, "", ""},
        {"[a&&b]", false, "", ""},
        {"(?x) a", false, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        const FirstChars first = firstCharsOf(c.pattern);
        EXPECT_EQ(first.known, c.known);
        if (!first.known) continue;
        for (std::size_t at = 0; at < c.admitted.size(); at += utf8CharLength(c.admitted, at)) {
            const std::size_t size = utf8CharLength(c.admitted, at);
            EXPECT_TRUE(first.admits(testing::utf8ToCodePoint(c.admitted.substr(at, size))))
                << c.admitted.substr(at, size);
        }
        for (std::size_t at = 0; at < c.refused.size(); at += utf8CharLength(c.refused, at)) {
            const std::size_t size = utf8CharLength(c.refused, at);
            EXPECT_FALSE(first.admits(testing::utf8ToCodePoint(c.refused.substr(at, size))))
                << c.refused.substr(at, size);
        }
    }
}

// Wherever a rule of the shipped settings matches, its first character is admitted and the line holds
// the bytes the rule requires: neither shortcut ever skips a match.
TEST(SearchShortcuts, NeverSkipAMatchOfTheShippedSettings) {
    const std::vector<std::string> lines = sampleLines();
    std::size_t matches = 0;
    for (const std::string& file : settingsFiles()) {
        auto rule = compileSettings(file);
        for (const auto& [id, state] : rule->states) {
            for (const TokenRule& token : state.rules) {
                for (const std::string& line : lines) {
                    ByteSet bytes;
                    for (const char c : line) bytes.add(static_cast<unsigned char>(c));
                    bool any = false;
                    for (std::size_t at = 0; at < line.size(); at += utf8CharLength(line, at)) {
                        if (!testing::matchesAt(token, line, at)) continue;
                        any = true;
                        ++matches;
                        const std::string c = line.substr(at, utf8CharLength(line, at));
                        ASSERT_TRUE(token.firstChars.admits(testing::utf8ToCodePoint(c)))
                            << file << " " << token.pattern << " at " << c;
                    }
                    if (any) ASSERT_TRUE(token.mayMatchIn(bytes)) << file << " " << token.pattern << " in " << line;
                }
            }
        }
    }
    EXPECT_GT(matches, 1000u);
}

TEST(SearchShortcuts, RequiredBytesFollowOnigurumasSearchPlan) {
    StyleMapping styles;
    auto rule = SyntaxRuleCompiler(styles, false).compile(R"~({"name":"t","fileExtension":".t","states":{"default":[
        {"pattern":"abc","style":"word"},{"pattern":"[xy]","style":"class"},{"pattern":"(?i)q","style":"folded"}]}})~");
    const auto& rules = rule->states.at(0).rules;
    const auto bytes = [](std::string_view text) {
        ByteSet set;
        for (const char c : text) set.add(static_cast<unsigned char>(c));
        return set;
    };
    EXPECT_TRUE(rules[0].mayMatchIn(bytes("cab")));
    EXPECT_FALSE(rules[0].mayMatchIn(bytes("ab")));
    EXPECT_TRUE(rules[1].mayMatchIn(bytes("y")));
    EXPECT_FALSE(rules[1].mayMatchIn(bytes("abc")));
    EXPECT_TRUE(rules[2].mayMatchIn(bytes("Q")));  // folded: either case will do
    EXPECT_FALSE(rules[2].mayMatchIn(bytes("abc")));
}

// Searching every rule apart finds exactly what the fused alternation finds, on every sample line and
// in every state of every shipped description.
TEST(SearchShortcuts, RulesApartAnalyseLikeTheFusedAlternation) {
    const std::vector<std::string> lines = sampleLines();
    for (const std::string& file : settingsFiles()) {
        auto apart = compileSettings(file);
        auto fused = compileSettings(file);
        std::size_t apartStates = 0;
        for (auto& [id, state] : fused->states) {
            apartStates += apart->states.at(id).searchRulesApart;
            state.searchRulesApart = false;
        }
        EXPECT_GT(apartStates, 0u) << file;
        const LineAnalyzer withApart(apart, {true, true}), withFused(fused, {true, true});
        for (const auto& [id, state] : apart->states) {
            for (const std::string& line : lines) {
                const TextLineInfo info{3, id, 7};
                const LineAnalyzeResult a = withApart.analyzeLine(line, info);
                const LineAnalyzeResult b = withFused.analyzeLine(line, info);
                ASSERT_EQ(a.highlight.toJson(), b.highlight.toJson())
                    << file << " state " << state.name << ": " << line;
                ASSERT_EQ(a.endState, b.endState);
            }
        }
    }
}

TEST(SearchShortcuts, StatesKeepTheFusedSearchWhereRulesDependOnIt) {
    StyleMapping styles;
    auto rule = SyntaxRuleCompiler(styles, false).compile(R"~({"name":"t","fileExtension":".t","states":{
        "default":[{"pattern":"a","style":"x"},{"pattern":"b","style":"y"}],
        "backref":[{"pattern":"a","style":"x"},{"pattern":"(b)\\1","style":"y"}],
        "named":[{"pattern":"(?<n>a)","style":"x"}],
        "anchored":[{"pattern":"\\Ga","style":"x"}],
        "escaped":[{"pattern":"\\\\1 (?<=a)b (?<!c)d","style":"x"}]}})~");
    const auto apart = [&](const char* name) { return rule->states.at(rule->stateIds.at(name)).searchRulesApart; };
    EXPECT_TRUE(apart("default"));
    EXPECT_FALSE(apart("backref"));
    EXPECT_FALSE(apart("named"));
    EXPECT_FALSE(apart("anchored"));
    EXPECT_TRUE(apart("escaped"));  // an escaped backslash, lookbehinds: nothing that counts groups
}

}  // namespace
}  // namespace lumatrace
