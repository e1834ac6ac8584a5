/*
 * Turns the configuration text of a layout variable into a LayoutConfig, token by token and
 * without building a tree. A few flags describe the entry being read, and a comma resets them, so
 * a misplaced token costs only a report and later entries are still read. Values are folded to
 * constants at once, and one entry may add several properties under the same name.
 */
#include "platform/android/layout_config.h"

#include <optional>
#include <utility>

#include "annotate/const_folding.h"
#include "parse/literals.h"
#include "parse/token_cursor.h"

namespace voxc {

namespace {

using K = TokenKind;

std::optional<ConstValue> literalValue(K kind, std::string_view text) {
    switch (kind) {
        case K::TRUE: return ConstValue::ofBool(true);
        case K::FALSE: return ConstValue::ofBool(false);
        case K::INT_LITERAL:
        case K::HEX_INT_LITERAL:
        case K::OCT_INT_LITERAL: return ConstValue::ofInt(intLiteralValue(kind, text));
        case K::LONG_LITERAL:
        case K::HEX_LONG_LITERAL:
        case K::OCT_LONG_LITERAL: return ConstValue::ofLong(longLiteralValue(kind, text));
        case K::FLOAT_LITERAL: return ConstValue::ofFloat(floatLiteralValue(text));
        case K::DOUBLE_LITERAL: return ConstValue::ofDouble(doubleLiteralValue(text));
        case K::STRING_LITERAL: return ConstValue::ofText(stringLiteralValue(text));
        case K::LONG_STRING_LITERAL: return ConstValue::ofText(longStringLiteralValue(text));
        default: return std::nullopt;
    }
}

// The full-width comma is no token of the language and arrives as a stray character, so it is told
// by its text.
bool isComma(const Token& token, std::string_view text) {
    return token.kind == K::COMMA || (token.kind == K::STRAY_CHAR && text == "，");
}

}  // namespace

// For the text "a = -1 2, @b = 3" the result holds three properties: a with -1, a with 2, and $b
// with 3.
LayoutConfig parseLayoutConfig(const std::string& text, const Position& start, bool ideMode, NameTable& names,
                               const LayoutConfigReport& report) {
    LayoutConfig config;
    TokenCursor cursor(text, ideMode, start);
    // The entry being read: its "@", its name, whether "=" came (only right after the name), and a "-"
    // waiting for the number after it.
    bool at = false, assigned = false, minus = false, afterName = false;
    NamePtr name;
    auto nextEntry = [&] {
        at = assigned = minus = false;
        name = nullptr;
    };
    for (const Token* token = &cursor.next(); token->kind != K::END_OF_INPUT; token = &cursor.next()) {
        const std::string_view tokenText = cursor.textOf(*token);
        const Range range{token->start, token->end};
        auto unexpected = [&] { report(range, "parse.unexpected", std::string(tokenText)); };
        // Blanks are skipped before afterName is cleared below, so "a = 1" is read like "a=1".
        if (token->kind == K::WHITESPACE) continue;
        const bool justNamed = std::exchange(afterName, false);
        if (isComma(*token, tokenText)) {
            nextEntry();
            continue;
        }
        if (token->kind == K::AT && !name && !at) {
            at = true;
            continue;
        }
        if (token->kind == K::IDENTIFIER) {
            if (!name) {
                // The "$" keeps a layout property apart from a component property of the same
                // name, as both go into one list.
                name = names.intern(at ? "$" + std::string(tokenText) : std::string(tokenText));
                if (name == names.rootLayout) config.root = true;
                afterName = true;
            } else if (!assigned) {
                unexpected();
            } else if (name == names.parentLayout) {
                config.parent = names.intern(std::string(tokenText));
            } else {
                report(range, "annotation.android.layout.idt-invalid", std::string(tokenText));
            }
            continue;
        }
        if (token->kind == K::ASSIGN && justNamed) {
            assigned = true;
            continue;
        }
        if (token->kind == K::MINUS && assigned) {
            minus = true;
            continue;
        }
        // Without an accepted "=" no literal counts as a value, so the 5 in "a 5" is reported.
        auto value = assigned ? literalValue(token->kind, tokenText) : std::nullopt;
        if (!value) {
            unexpected();
            continue;
        }
        // The sign holds for one value only: "- 1 2" gives -1 and then 2.
        if (minus) {
            ConstValue negated = negatedNumber(*value);
            if (!negated.isNone()) value = std::move(negated);
            minus = false;
        }
        // The root flag is the name alone: a truth value after it sets nothing more.
        if (name == names.rootLayout && value->isBool()) continue;
        config.properties.push_back({name, std::move(*value), token->kind == K::LONG_STRING_LITERAL, range});
    }
    return config;
}

}  // namespace voxc
