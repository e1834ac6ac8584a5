// A compiled syntax description: states of fused regular expressions, style ids and inline looks.
#pragma once

#include <cstdint>
#include <exception>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "first_chars.h"

namespace lumatrace {

// The look of one style as a description declares it; colours are 0xAARRGGBB bits, 0 = none.
struct InlineStyle {
    std::int32_t foreground = 0;
    std::int32_t background = 0;
    bool isBold = false;
    bool isItalic = false;
    bool isStrikethrough = false;
};

// Two-way table between style names and ids; "default" is always 0.
class StyleMapping {
public:
    StyleMapping();
    // Binds name and id both ways, replacing what either side held; the id cursor stays.
    void registerStyle(const std::string& name, std::int32_t id);
    // The name's id, or the first id from the cursor up that has no name yet.
    std::int32_t getOrCreateStyleId(const std::string& name);
    std::string getStyleName(std::int32_t id) const;

private:
    std::unordered_map<std::string, std::int32_t> ids_;
    std::unordered_map<std::int32_t, std::string> names_;
    std::int32_t nextId_ = 1;
};

// A compiled Oniguruma expression, kept opaque so that the library's header (whose names clash with the
// C library's <regex.h>) stays out of every includer.
struct RegexDeleter {
    void operator()(void* regex) const;
};
using Regex = std::unique_ptr<void, RegexDeleter>;

// A set of byte values.
struct ByteSet {
    std::uint64_t words[4] = {};
    void add(unsigned char byte) { words[byte >> 6] |= std::uint64_t{1} << (byte & 63); }
    bool empty() const { return !(words[0] | words[1] | words[2] | words[3]); }
    bool intersects(const ByteSet& other) const {
        return (words[0] & other.words[0]) | (words[1] & other.words[1]) | (words[2] & other.words[2]) |
               (words[3] & other.words[3]);
    }
    bool containsAll(const ByteSet& other) const {
        return !((other.words[0] & ~words[0]) | (other.words[1] & ~words[1]) | (other.words[2] & ~words[2]) |
                 (other.words[3] & ~words[3]));
    }
};

struct TokenRule {
    std::string pattern;                               // variables expanded
    std::map<std::int32_t, std::int32_t> groupStyles;  // group number -> style id; 0 = whole match
    std::string gotoStateName;
    std::int32_t groupCount = 0;   // groups of `pattern` alone
    std::int32_t groupOffset = 0;  // number of the wrapping group in the fused pattern
    std::int32_t gotoState = -1;
    // groupStyles flattened for the inner loop: index k = the rule's own group k.
    std::vector<std::int32_t> styleOfGroup;
    Regex matcher;  // `pattern` alone
    // Bytes a line must hold for `matcher` to match in it, taken from Oniguruma's own search plan: each of
    // `requiredBytes` (a literal that every match contains) and one of `anyOfBytes` (a byte map).
    ByteSet requiredBytes;
    ByteSet anyOfBytes;
    bool mayMatchIn(const ByteSet& line) const {
        return line.containsAll(requiredBytes) && (anyOfBytes.empty() || line.intersects(anyOfBytes));
    }
    // The characters a match can begin with. When they are few (an alternation of keywords), trying
    // `matcher` only where one of them stands beats Oniguruma's own search, which knows lead bytes only.
    FirstChars firstChars;
    bool triedAtFirstCharsOnly() const { return firstChars.known && !firstChars.anyNonAscii; }
};

struct SyntaxState {
    std::string name;
    std::vector<TokenRule> rules;
    std::string onLineEndStateName;
    std::int32_t onLineEndState = -1;
    std::string matcherPattern;
    Regex matcher;
    std::int32_t groupCount = 0;
    // \G anchors at the search start, so a search from a later position may find what an earlier one
    // did not; such states are searched one code point at a time.
    bool anchorsAtSearchStart = false;
    // Each rule is searched with its own matcher, which Oniguruma can optimise (a literal, a first-byte
    // map), and the earliest match wins, the first rule on a tie: what the fused alternation finds.
    // Off when a rule's meaning depends on the fusion (group numbers, names) or on the search start.
    bool searchRulesApart = false;
};

struct SyntaxRule {
    std::string name;
    std::set<std::string> fileExtensions;
    std::map<std::int32_t, InlineStyle> inlineStyles;
    std::unique_ptr<StyleMapping> styleMapping;  // inline-style mode only
    std::map<std::string, std::string> variables;
    std::map<std::int32_t, SyntaxState> states;
    std::map<std::string, std::int32_t> stateIds{{"default", 0}};
    std::int32_t nextStateId = 1;

    const std::string& getName() const { return name; }
    const SyntaxState* findState(std::int32_t id) const {
        auto it = states.find(id);
        return it == states.end() ? nullptr : &it->second;
    }
};

enum SyntaxRuleErrorCode : std::int32_t {
    MissProperty = -1,
    PropertyInvalid = -2,
    PatternInvalid = -3,
    StateInvalid = -4,
    JsonInvalid = -5,
    FileNotExist = -6,
    FileInvalid = -7,
};

class SyntaxRuleParseError : public std::exception {
public:
    SyntaxRuleParseError(std::int32_t code, std::string message) : code_(code), message_(std::move(message)) {}
    std::int32_t code() const { return code_; }
    const std::string& message() const { return message_; }
    const char* what() const noexcept override;

private:
    std::int32_t code_;
    std::string message_;
};

// Turns one description into a SyntaxRule; every check happens here, none during analysis.
class SyntaxRuleCompiler {
public:
    // `shared` gives the style ids unless `inlineStyle` is set, in which case the rule numbers its own.
    SyntaxRuleCompiler(StyleMapping& shared, bool inlineStyle) : shared_(shared), inlineStyle_(inlineStyle) {}
    std::shared_ptr<SyntaxRule> compile(std::string_view jsonText);
    std::shared_ptr<SyntaxRule> compileFromFile(const std::string& path);

private:
    StyleMapping& shared_;
    bool inlineStyle_;
};

// Colour text "#RRGGBB" (opaque) or "#AARRGGBB"; anything else is 0.
std::int32_t parseColor(const std::string& text);

// Replaces each ${name} of a defined variable by its value; unknown and cyclic references stay literal.
std::map<std::string, std::string> expandVariables(const std::map<std::string, std::string>& raw);
std::string expandReferences(std::string_view text, const std::map<std::string, std::string>& expanded);

}  // namespace lumatrace
