#include "ide/static_functions.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "parse/lexer.h"
#include "tree/token_sets.h"
#include "util/trace.h"

namespace voxc {
namespace {

using K = TokenKind;

// Code points of a UTF-8 text: every byte that is not a continuation byte starts one.
uint32_t countCodePoints(std::string_view text) {
    return uint32_t(std::count_if(text.begin(), text.end(), [](char c) { return (uint8_t(c) & 0xC0) != 0x80; }));
}

// The editor's lines of a text: split at "\n", one "\r" before it dropped, no empty line after a
// final "\n", none at all for an empty text.
std::vector<std::string_view> splitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    size_t begin = 0;
    while (begin < text.size()) {
        size_t end = text.find('\n', begin);
        size_t next = end == std::string_view::npos ? text.size() : end + 1;
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(begin, end - begin);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        begin = next;
    }
    return lines;
}

struct Token {
    TokenKind kind;
    std::string_view text;
    uint32_t line;  // counted at "\n"
};

// The tokens of a text; their texts point into the lexer's copy of it.
std::vector<Token> lexTokens(Lexer& lexer) {
    std::vector<Token> tokens;
    uint32_t line = 0;
    for (TokenKind kind; (kind = lexer.lex()) != K::END_OF_INPUT;) {
        tokens.push_back({kind, lexer.text(), line});
        line += uint32_t(std::count(lexer.text().begin(), lexer.text().end(), '\n'));
    }
    return tokens;
}

bool isBlank(TokenKind kind) { return kind == K::WHITESPACE; }

// Whether the block keyword at `i` opens a block that a "结束" will close. Two forms open none: the
// keyword used as an annotation name ("@属性读"), and a method, getter or setter whose body is an
// expression on its own line ("方法 面积() : 小数 = 宽 * 高", "方法 读取() = ...").
bool opensBlock(const std::vector<Token>& tokens, size_t i) {
    if (!inTokenSet(tokens[i].kind, OPENS_BLOCK)) return false;
    for (size_t j = i; j-- > 0 && tokens[j].kind != K::NEWLINE;) {
        if (isBlank(tokens[j].kind)) continue;
        if (tokens[j].kind == K::AT) return false;
        break;
    }
    if (tokens[i].kind != K::METHOD && tokens[i].kind != K::GETTER && tokens[i].kind != K::SETTER) return true;
    int depth = 0;
    bool parameters = false;
    for (size_t j = i + 1; j < tokens.size() && tokens[j].kind != K::NEWLINE; ++j) {
        switch (tokens[j].kind) {
            case K::LPAREN: ++depth; break;
            case K::RPAREN: parameters |= --depth == 0; break;
            case K::ASSIGN:
                // Before the parameter list "=" is part of an operator's name ("方法 =(…)", "方法 []=(…)").
                if (depth == 0 && parameters) return false;
                break;
            default: break;
        }
    }
    return true;
}

// The one indentation rule of the whole-text formatter and of the format request: each line gets the
// level of the blocks open at its first token; lines inside embedded code or inside a token of several
// lines keep what they have.
class TextFormatter {
public:
    std::string run(std::string_view text) {
        Lexer lexer{std::string(text)};
        auto tokens = lexTokens(lexer);
        for (size_t i = 0; i < tokens.size(); ++i) {
            take(tokens, i);
            line_ += uint32_t(std::count(tokens[i].text.begin(), tokens[i].text.end(), '\n'));
        }
        flushEnd();
        return std::move(out_);
    }

    // The level each line was written at, -1 for a line written as it stands (blank, inside embedded
    // code or inside a token of several lines); after run().
    const std::vector<int>& levels() const { return levels_; }

private:
    void take(const std::vector<Token>& tokens, size_t i) {
        const TokenKind kind = tokens[i].kind;
        const std::string_view text = tokens[i].text;
        if (embedded_) {
            out_ += text;
            if (kind == K::AT_END) embedded_ = false;
            return;
        }
        switch (kind) {
            case K::WHITESPACE:
                if (pendingEnd_) heldSpace_ += text;
                else if (!lineStart_) out_ += text;
                return;
            case K::NEWLINE:
                flushEnd();
                out_ += text;
                lineStart_ = true;
                return;
            case K::END:
                flushEnd();
                lower();
                pendingEnd_ = true;
                return;
            case K::SWITCH:
                if (pendingEnd_) {
                    // The last case of the switch had raised the level once more.
                    if (!cases_.empty() && cases_.back() > 0) lower();
                    if (!cases_.empty()) cases_.pop_back();
                    return close(closingWord(kind));
                }
                write(text);
                if (opensBlock(tokens, i)) {
                    ++level_;
                    cases_.push_back(0);
                }
                return;
            case K::CASE:
                flushEnd();
                if (cases_.empty()) return write(text);  // no switch is open: leave the level alone
                if (cases_.back()++ > 0) lower();
                write(text);
                ++level_;
                return;
            case K::ELSE:
                flushEnd();
                lower();
                write(text);
                ++level_;
                return;
            case K::AT_CODE:
                flushEnd();
                write(text);
                embedded_ = true;
                return;
            default:
                // Another block keyword (or "属性" after "结束"): it closes the pending "结束" or opens a block.
                if (!closingWord(kind).empty()) {
                    if (pendingEnd_) return close(closingWord(kind));
                    write(text);
                    if (opensBlock(tokens, i)) ++level_;
                    return;
                }
                flushEnd();
                return write(text);
        }
    }

    void lower() { level_ = std::max(0, level_ - 1); }

    void write(std::string_view text) {
        if (lineStart_) {
            out_.append(size_t(level_), '\t');
            lineStart_ = false;
            if (levels_.size() <= line_) levels_.resize(line_ + 1, -1);
            levels_[line_] = level_;
        }
        out_ += text;
    }

    // "结束" and its block word, written together with one space between them.
    void close(std::string_view word) {
        pendingEnd_ = false;
        heldSpace_.clear();
        write("结束 ");
        out_ += word;
    }

    // A "结束" that no block word follows stays as it was written, with the blanks after it.
    void flushEnd() {
        if (!pendingEnd_) return;
        pendingEnd_ = false;
        write("结束");
        out_ += heldSpace_;
        heldSpace_.clear();
    }

    std::string out_;
    std::vector<int> levels_;
    uint32_t line_ = 0;  // of the token being taken
    int level_ = 0;
    bool lineStart_ = true;
    bool embedded_ = false;
    bool pendingEnd_ = false;
    std::string heldSpace_;
    // Cases seen so far in each open switch, innermost last, so that nested switches keep their levels.
    std::vector<int> cases_;
};

}  // namespace

std::string IDEStaticFunctions::formatText(std::string_view text) { return TextFormatter().run(text); }

std::vector<int> IDEStaticFunctions::lineLevels(std::string_view text) {
    TextFormatter formatter;
    formatter.run(text);
    std::vector<int> levels = formatter.levels();
    levels.resize(splitLines(text).size(), -1);
    return levels;
}

std::string IDEStaticFunctions::newLine(std::string_view text, const Position& position) {
    auto lines = splitLines(text);
    if (position.line >= lines.size()) {
        std::fprintf(stderr, "IDEStaticFunctions::newline, %ld > doc->getLineCount()\n", long(position.line));
        return {};
    }
    uint32_t chars = countCodePoints(lines[position.line]);
    if (position.column < chars) {
        char buf[160];
        std::snprintf(buf, sizeof buf, "IDEStaticFunctions::newline, %ld < doc->countCharsOfLine(%ld): %ld",
                      long(position.column), long(position.line), long(chars));
        traceLine(buf);
        return {};
    }

    Lexer lexer{std::string(text)};
    auto tokens = lexTokens(lexer);

    struct Opener {
        TokenKind kind;
        uint32_t line;
        int depth;
    };
    std::vector<Opener> openers;
    size_t closers = 0;
    int depth = 0;
    for (size_t i = 0; i < tokens.size(); ++i) {
        if (tokens[i].kind == K::END) {
            depth = std::max(0, depth - 1);
            // "结束 类", "结束 属性", …: the block word belongs to the closer and opens nothing.
            size_t next = i + 1;
            while (next < tokens.size() && isBlank(tokens[next].kind)) ++next;
            if (next < tokens.size() && !closingWord(tokens[next].kind).empty()) {
                ++closers;
                i = next;
            }
        } else if (opensBlock(tokens, i)) {
            openers.push_back({tokens[i].kind, tokens[i].line, depth++});
        }
    }
    if (openers.size() <= closers) return {};
    const Opener& last = openers.back();
    if (last.line > position.line) return {};
    std::string result(size_t(last.depth), '\t');
    result += "结束 ";
    result += closingWord(last.kind);
    return result;
}

int IDEStaticFunctions::indentAdvance(std::string_view lineText, int column) {
    Lexer lexer{std::string(lineText)};
    for (;;) {
        const TokenKind kind = lexer.lex();
        switch (kind) {
            case K::END_OF_INPUT:
            case K::END:
            case K::RBRACE: return 0;
            case K::LBRACE: return 4;
            default:
                // Only a keyword typed completely before the column opens a block.
                if (inTokenSet(kind, OPENS_BLOCK | CONTINUES_BLOCK))
                    return column > int(countCodePoints(lexer.text())) ? 4 : 0;
                break;
        }
    }
}

}  // namespace voxc
