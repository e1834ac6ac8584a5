/*
 * Turns a JSON syntax description into a SyntaxRule that is ready for matching. Text from a file
 * or a caller goes through compile, which expands variables, numbers styles and states, links
 * states by name, and then compiles each state's patterns, first one by one and then fused into
 * one alternation. The order matters: patterns need the expanded variables, state names can be
 * resolved once all states have ids, and group offsets build up from rule to rule. The checks
 * report through fail, which throws SyntaxRuleParseError. The caller's style table outlives a
 * compile and is replaced at its very end.
 */
#include "syntax_rule.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <nlohmann/json.hpp>
#include <oniguruma.h>

namespace lumatrace {

using nlohmann::json;

// The handle is stored as void*, so it is cast back here. unique_ptr does not call its deleter for
// a null handle, so onig_free gets only real expressions.
void RegexDeleter::operator()(void* regex) const { onig_free(static_cast<OnigRegex>(regex)); }

StyleMapping::StyleMapping() {
    ids_["default"] = 0;
    names_[0] = "default";
}

void StyleMapping::registerStyle(const std::string& name, std::int32_t id) {
    names_[id] = name;
    ids_[name] = id;
}

// A known name keeps its id, so asking twice is harmless. For a new name the cursor moves past ids
// already taken through registerStyle: if 1 was bound by hand, the first new name gets 2.
std::int32_t StyleMapping::getOrCreateStyleId(const std::string& name) {
    if (auto it = ids_.find(name); it != ids_.end()) return it->second;
    while (names_.count(nextId_)) ++nextId_;
    // The cursor stays on the id just given out; the next new name steps past it because names_
    // now holds it.
    registerStyle(name, nextId_);
    return nextId_;
}

// An id without a name reads as "default" rather than as an error.
std::string StyleMapping::getStyleName(std::int32_t id) const {
    auto it = names_.find(id);
    return it == names_.end() ? "default" : it->second;
}

// Tells only the kind of failure, from string literals, so nothing here can allocate or throw. The
// offending property, path or pattern is in message().
const char* SyntaxRuleParseError::what() const noexcept {
    switch (code_) {
        case MissProperty: return "Miss property";
        case PropertyInvalid: return "Property invalid";
        case PatternInvalid: return "Pattern invalid";
        case StateInvalid: return "State invalid";
        case JsonInvalid: return "Json invalid";
        default: return "Unknown error";
    }
}

std::int32_t parseColor(const std::string& text) {
    if (text.empty()) return 0;
    const std::string digits = text[0] == '#' ? text.substr(1) : text;
    if (digits.size() != 6 && digits.size() != 8) return 0;
    std::size_t used = 0;
    unsigned long value = 0;
    try {
        value = std::stoul(digits, &used, 16);
    } catch (const std::exception&) {
        return 0;
    }
    // stoul stops quietly at the first character that is not a hex digit: "12345G" gives used = 5
    // against a size of 6 and is rejected here.
    if (used != digits.size()) return 0;
    auto color = static_cast<std::uint32_t>(value);
    // Six digits carry no alpha, so it is set to opaque. This also keeps black apart from "no
    // colour": "#000000" becomes 0xFF000000, not 0.
    if (digits.size() == 6) color |= 0xFF000000u;
    return static_cast<std::int32_t>(color);
}

namespace {

using Resolve = std::function<const std::string*(const std::string&)>;

// Copies text from left to right and swaps in what resolve returns for each ${name}. Inserted
// values are not scanned again, so resolve must return them fully expanded.
std::string substitute(std::string_view text, const Resolve& resolve) {
    std::string out;
    std::size_t at = 0;
    while (at < text.size()) {
        const auto open = text.find("${", at);
        // The first "}" after "${" ends the name. Without one, no later reference can be complete
        // either, so the rest is copied as it is.
        const auto close = open == std::string_view::npos ? open : text.find('}', open + 2);
        if (close == std::string_view::npos) {
            out.append(text.substr(at));
            break;
        }
        out.append(text.substr(at, open - at));
        if (const std::string* value = resolve(std::string(text.substr(open + 2, close - open - 2)))) {
            out += *value;
            at = close + 1;
        } else {
            // Not a reference we can replace: keep the "$" and look for one starting further on.
            out += '$';
            // Moving on by one character lets an inner reference still be found. With b = "x",
            // "${a${b}}" is first read as the unknown name "a${b", then "${b}" is replaced, giving
            // "${ax}".
            at = open + 1;
        }
    }
    return out;
}

}  // namespace

// Expands depth first: resolving one variable resolves those it mentions, and done keeps each
// result so that it is computed once. Pointers into done stay valid while more entries are added,
// because std::map does not move its nodes.
std::map<std::string, std::string> expandVariables(const std::map<std::string, std::string>& raw) {
    std::map<std::string, std::string> done;
    std::set<std::string> active;
    Resolve resolve = [&](const std::string& name) -> const std::string* {
        if (auto it = done.find(name); it != done.end()) return &it->second;
        auto source = raw.find(name);
        // active holds the names being expanded right now, so meeting one again means a cycle, and
        // null leaves that reference literal. With a = "${b}" and b = "${a}", both end up as
        // "${a}".
        if (source == raw.end() || active.count(name)) return nullptr;
        active.insert(name);
        std::string value = substitute(source->second, resolve);
        active.erase(name);
        return &(done[name] = std::move(value));
    };
    for (const auto& entry : raw) resolve(entry.first);
    return done;
}

// One pass is enough here, since the values in `expanded` have already had their own references
// replaced.
std::string expandReferences(std::string_view text, const std::map<std::string, std::string>& expanded) {
    return substitute(text, [&](const std::string& name) -> const std::string* {
        auto it = expanded.find(name);
        return it == expanded.end() ? nullptr : &it->second;
    });
}

namespace {

[[noreturn]] void fail(std::int32_t code, std::string message) { throw SyntaxRuleParseError(code, std::move(message)); }

void initOnig() {
    // Initialising a function-local static runs once even when several threads arrive together, so
    // the library is set up before the first onig_new and not again.
    static const bool done = [] {
        onig_init();
        return true;
    }();
    (void)done;
}

struct Compiled {
    Regex regex;
    int error = ONIG_NORMAL;
    std::string errorText;
};

// Reports failure through the result instead of throwing, so that the caller can choose the
// message. On failure regex is null and errorText holds Oniguruma's explanation.
Compiled compileRegex(const std::string& pattern) {
    initOnig();
    Compiled out;
    OnigRegex regex = nullptr;
    OnigErrorInfo info{};
    const auto* begin = reinterpret_cast<const OnigUChar*>(pattern.data());
    out.error = onig_new(&regex, begin, begin + pattern.size(), ONIG_OPTION_NONE, ONIG_ENCODING_UTF8,
                         ONIG_SYNTAX_DEFAULT, &info);
    if (out.error != ONIG_NORMAL) {
        OnigUChar text[ONIG_MAX_ERROR_MESSAGE_LEN] = {};
        onig_error_code_to_str(text, out.error, &info);
        out.errorText = reinterpret_cast<const char*>(text);
        // Ownership passes to out.regex only on success, so this path has to release whatever
        // onig_new left behind.
        if (regex) onig_free(regex);
        return out;
    }
    out.regex.reset(regex);
    return out;
}

// True when the pattern may mean something else inside the fused alternation than alone: a numbered
// back-reference or subexpression call counts the groups of the rules before it, and a named group
// makes the plain groups of every rule stop capturing. Unsure readings count as true.
bool dependsOnFusion(std::string_view pattern) {
    for (std::size_t i = 0; i + 1 < pattern.size(); ++i) {
        if (pattern[i] == '\\') {
            const char next = pattern[i + 1];
            if ((next >= '1' && next <= '9') || next == 'k' || next == 'g') return true;
            // An escape is skipped as a pair. In \\1, an escaped backslash before a plain 1, the
            // second backslash must not be taken for the start of a back-reference.
            ++i;
        } else if (pattern.compare(i, 3, "(?'") == 0 || (pattern.compare(i, 3, "(?<") == 0 && i + 3 < pattern.size() &&
                                                         pattern[i + 3] != '=' && pattern[i + 3] != '!')) {
            return true;
        }
    }
    return false;
}

// The bytes every match of `regex` needs in its subject, as Oniguruma planned its search (the values of
// regint.h's ONIG_OPTIMIZE_*): a literal for the exact searches, a byte map for the map search.
void noteRequiredBytes(OnigRegex regex, TokenRule& token) {
    constexpr int kExact = 1, kExactBoyerMoore = 2, kExactBoyerMooreNotReverse = 3, kMap = 5;
    switch (regex->optimize) {
        case kExact:
        case kExactBoyerMoore:
        case kExactBoyerMooreNotReverse:
            // The set drops the order and number of the bytes, so it can rule a line out but
            // cannot prove a match.
            for (const OnigUChar* p = regex->exact; p < regex->exact_end; ++p) token.requiredBytes.add(*p);
            break;
        case kMap:
            // A single mapped byte is enough for this plan, hence anyOfBytes; putting them all in
            // requiredBytes would reject lines that do match.
            for (int byte = 0; byte < ONIG_CHAR_TABLE_SIZE; ++byte)
                if (regex->map[byte]) token.anyOfBytes.add(static_cast<unsigned char>(byte));
            break;
        default: break;  // no plan, or a literal compared without case: nothing is required
    }
}

const json* member(const json& object, const char* key) {
    auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

}  // namespace

std::shared_ptr<SyntaxRule> SyntaxRuleCompiler::compile(std::string_view jsonText) {
    auto rule = std::make_shared<SyntaxRule>();
    const json root = json::parse(jsonText.begin(), jsonText.end());

    // Presence is tested before root["name"] is read, because operator[] on a const json must not
    // be given a missing key.
    if (!root.is_object() || !root.contains("name")) fail(MissProperty, "name");
    if (!root["name"].is_string()) fail(PropertyInvalid, "name");
    rule->name = root["name"].get<std::string>();

    // When both spellings are present, the list wins and fileExtension is not looked at.
    if (const json* list = member(root, "fileExtensions")) {
        if (!list->is_array()) fail(PropertyInvalid, "fileExtensions");
        for (const auto& extension : *list) {
            if (!extension.is_string()) fail(PropertyInvalid, "fileExtensions");
            rule->fileExtensions.insert(extension.get<std::string>());
        }
    } else if (const json* single = member(root, "fileExtension")) {
        if (!single->is_string()) fail(PropertyInvalid, "fileExtension");
        rule->fileExtensions.insert(single->get<std::string>());
    } else {
        fail(MissProperty, "fileExtensions or fileExtension");
    }

    // Ids from the shared table are taken on a copy and kept only when the whole compile succeeds.
    StyleMapping sharedIds = shared_;
    // Style ids below are all taken through this pointer, so the rest of the function need not
    // know whether the shared copy or the rule's own table does the numbering.
    StyleMapping* ids = &sharedIds;
    if (inlineStyle_) {
        rule->styleMapping = std::make_unique<StyleMapping>();
        ids = rule->styleMapping.get();
        const json* styles = member(root, "styles");
        if (!styles) fail(MissProperty, "styles");
        if (!styles->is_array()) fail(PropertyInvalid, "styles");
        for (std::size_t i = 0; i < styles->size(); ++i) {
            const json& style = (*styles)[i];
            const std::string where = "styles[" + std::to_string(i) + "]";
            if (!style.is_object()) fail(PropertyInvalid, where);
            if (!style.contains("name")) fail(MissProperty, where + ".name");
            const auto name = style["name"].get<std::string>();
            InlineStyle look;
            if (const json* fg = member(style, "foreground")) look.foreground = parseColor(fg->get<std::string>());
            if (const json* bg = member(style, "background")) look.background = parseColor(bg->get<std::string>());
            if (const json* tags = member(style, "tags")) {
                if (!tags->is_array()) fail(PropertyInvalid, where + ".tags");
                for (std::size_t t = 0; t < tags->size(); ++t) {
                    const json& tag = (*tags)[t];
                    if (!tag.is_string()) fail(PropertyInvalid, where + ".tags[" + std::to_string(t) + "]");
                    const auto& word = tag.get_ref<const std::string&>();
                    if (word == "bold") look.isBold = true;
                    else if (word == "italic") look.isItalic = true;
                    else if (word == "strikethrough") look.isStrikethrough = true;
                }
            }
            // A name listed twice gets the same id, so the later look replaces the earlier one. A
            // style that only a state mentions gets an id later but no entry here.
            rule->inlineStyles[ids->getOrCreateStyleId(name)] = look;
        }
    }

    std::map<std::string, std::string> rawVariables;
    if (const json* variables = member(root, "variables")) {
        if (!variables->is_object()) fail(PropertyInvalid, "variables");
        for (const auto& [name, value] : variables->items()) {
            if (!value.is_string()) fail(PropertyInvalid, name);
            rawVariables[name] = value.get<std::string>();
        }
    }
    rule->variables = expandVariables(rawVariables);

    const json* states = member(root, "states");
    if (!states) fail(MissProperty, "states");
    if (!states->is_object()) fail(PropertyInvalid, "states");
    for (const auto& [stateName, entries] : states->items()) {
        if (!entries.is_array()) fail(PropertyInvalid, stateName);
        SyntaxState state;
        state.name = stateName;
        for (const auto& entry : entries) {
            if (!entry.is_object()) fail(PropertyInvalid, "state element");
            // This kind of entry sets a property of the state and adds no rule, so its other keys
            // are ignored. If there are several, the last one counts.
            if (const json* lineEnd = member(entry, "onLineEndState")) {
                if (!lineEnd->is_string()) fail(PropertyInvalid, "onLineEndState");
                state.onLineEndStateName = lineEnd->get<std::string>();
                continue;
            }
            const json* pattern = member(entry, "pattern");
            if (!pattern) fail(PropertyInvalid, "pattern");
            TokenRule token;
            token.pattern = expandReferences(pattern->get<std::string>(), rule->variables);
            if (const json* next = member(entry, "state")) token.gotoStateName = next->get<std::string>();
            if (const json* style = member(entry, "style")) {
                token.groupStyles[0] = ids->getOrCreateStyleId(style->get<std::string>());
            } else if (const json* groups = member(entry, "styles")) {
                if (!groups->is_array()) fail(PropertyInvalid, "styles");
                // The list is flat, a group number followed by its style name: [1, "keyword", 2,
                // "string"] styles groups 1 and 2. An odd count would leave a number without a
                // name.
                if (groups->size() % 2 != 0) fail(PropertyInvalid, "styles elements count % 2 != 0");
                for (std::size_t k = 0; k + 1 < groups->size(); k += 2) {
                    const auto name = (*groups)[k + 1].get<std::string>();
                    const auto group = (*groups)[k].get<std::int32_t>();
                    token.groupStyles[group] = ids->getOrCreateStyleId(name);
                }
            } else {
                fail(PropertyInvalid, "style/styles");
            }
            state.rules.push_back(std::move(token));
        }
        std::int32_t id;
        // stateIds starts with "default" bound to 0, so that state gets 0 wherever it stands in
        // the description; the others count up from 1.
        if (auto known = rule->stateIds.find(stateName); known != rule->stateIds.end()) {
            id = known->second;
        } else {
            id = rule->nextStateId++;
            rule->stateIds[stateName] = id;
        }
        rule->states.emplace(id, std::move(state));
    }

    // Names are resolved in a separate pass because a rule may point to a state that is read after
    // its own. Without a name the target stays -1.
    for (auto& [id, state] : rule->states) {
        for (auto& token : state.rules) {
            if (token.gotoStateName.empty()) continue;
            auto target = rule->stateIds.find(token.gotoStateName);
            // "default" has an id even when the description does not define it, so the id alone
            // does not prove that the state exists.
            if (target == rule->stateIds.end() || !rule->states.count(target->second))
                fail(PropertyInvalid, "state: " + token.gotoStateName);
            token.gotoState = target->second;
        }
        if (!state.onLineEndStateName.empty()) {
            auto target = rule->stateIds.find(state.onLineEndStateName);
            if (target == rule->stateIds.end() || !rule->states.count(target->second))
                fail(PropertyInvalid, "onLineEndState: " + state.onLineEndStateName);
            state.onLineEndState = target->second;
        }
    }

    for (auto& [id, state] : rule->states) {
        // Group 0 is the whole match, so wrapping groups start at 1. Rules "a(b)" and "c" fuse to
        // "(a(b))|(c)": the offsets are 1 and 3, and groupCount ends at 3. A rule's own group k is
        // therefore groupOffset + k in the fused pattern.
        std::int32_t offset = 1;
        bool apart = true;
        for (std::size_t i = 0; i < state.rules.size(); ++i) {
            TokenRule& token = state.rules[i];
            // Compiling each rule alone first lets an error name the rule at fault instead of the
            // whole alternation.
            Compiled alone = compileRegex(token.pattern);
            if (!alone.regex) fail(PatternInvalid, alone.errorText + ": " + token.pattern);
            token.groupCount = onig_number_of_captures(static_cast<OnigRegex>(alone.regex.get()));
            token.groupOffset = offset;
            offset += 1 + token.groupCount;
            token.styleOfGroup.assign(static_cast<std::size_t>(token.groupCount) + 1, 0);
            // Group numbers come straight from the description. Those the pattern does not have
            // are dropped, which keeps the index inside styleOfGroup; unlisted groups keep style
            // 0.
            for (const auto& [group, style] : token.groupStyles)
                if (group >= 0 && group <= token.groupCount)
                    token.styleOfGroup[static_cast<std::size_t>(group)] = style;
            noteRequiredBytes(static_cast<OnigRegex>(alone.regex.get()), token);
            token.firstChars = firstCharsOf(token.pattern);
            // The handle is given away here, so the group count and the search plan have to be
            // read from it before this line.
            token.matcher = std::move(alone.regex);
            apart = apart && !dependsOnFusion(token.pattern);
            if (i) state.matcherPattern += '|';
            state.matcherPattern += '(' + token.pattern + ')';
        }
        state.groupCount = offset - 1;
        Compiled fused = compileRegex(state.matcherPattern);
        if (!fused.regex) fail(PatternInvalid, state.matcherPattern);
        state.matcher = std::move(fused.regex);
        state.anchorsAtSearchStart = state.matcherPattern.find("\\G") != std::string::npos;
        // One rule that depends on the fusion is enough to turn separate searching off for the
        // whole state.
        state.searchRulesApart = apart && !state.anchorsAtSearchStart;
    }

    if (const json* pairs = member(root, "blockPairs")) {
        if (!pairs->is_array()) fail(PropertyInvalid, "blockPairs");
        // Block pairs are only checked, not stored. The discarded get calls are there to throw
        // when a value has the wrong type.
        for (const auto& pair : *pairs) {
            if (!pair.is_object() || !pair.contains("start")) fail(MissProperty, "start");
            if (!pair.contains("end")) fail(MissProperty, "end");
            (void)pair["start"].get<std::string>();
            (void)pair["end"].get<std::string>();
            if (const json* branches = member(pair, "branches")) {
                if (branches->is_string()) (void)branches->get<std::string>();
                else (void)branches->get<std::vector<std::string>>();
            }
        }
    }

    if (!inlineStyle_) shared_ = std::move(sharedIds);
    return rule;
}

std::shared_ptr<SyntaxRule> SyntaxRuleCompiler::compileFromFile(const std::string& path) {
    std::error_code ec;
    // With the error_code overload a path that cannot be examined yields false instead of a
    // filesystem exception, so it is reported as FileNotExist too.
    if (!std::filesystem::is_regular_file(path, ec)) fail(FileNotExist, "File does not exist: " + path);
    std::ifstream in(path, std::ios::binary);
    std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A file that exists but cannot be opened leaves the stream failed without end of file, and so
    // ends as FileInvalid, just like an empty one.
    if (!in.good() && !in.eof()) content.clear();
    if (content.empty()) fail(FileInvalid, "File invalid: " + path);
    return compile(content);
}

}  // namespace lumatrace
