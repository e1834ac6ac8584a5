// Helpers shared by the engine's tests: compiling inline descriptions and writing spans as short text.
#pragma once

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "engine.h"
#include "utf8.h"

namespace lumatrace::testing {

inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline std::string vexorinDescription() {
    return readFile(std::string(LUMATRACE_SETTINGS_DIR) + "/vexorin-inlineStyle.json");
}

// The code point of a text holding one well-formed character.
inline char32_t utf8ToCodePoint(const std::string& c) {
    const auto b0 = static_cast<unsigned char>(c[0]);
    if (b0 < 0x80) return b0;
    char32_t cp = b0 & (0x7F >> c.size());
    for (std::size_t i = 1; i < c.size(); ++i) cp = cp << 6 | (static_cast<unsigned char>(c[i]) & 0x3F);
    return cp;
}

// Spans as "style[start,end)" separated by blanks; styles named through `names`.
template <class Names>
std::string describe(const LineHighlight& line, Names names) {
    std::string out;
    for (const TokenSpan& span : line.spans.items()) {
        if (!out.empty()) out += ' ';
        out += names(span.styleId) + '[' + std::to_string(span.range.start.column) + ',' +
               std::to_string(span.range.end.column) + ')';
    }
    return out;
}

// Spans as "style(text)", for lines of source where the covered text says more than columns do.
template <class Names>
std::string describeText(const std::string& text, const LineHighlight& line, Names names) {
    std::string out;
    for (const TokenSpan& span : line.spans.items()) {
        const auto from = utf8ByteOffset(text, span.range.start.column);
        const auto to = utf8ByteOffset(text, span.range.end.column);
        if (!out.empty()) out += ' ';
        out += names(span.styleId) + '(' + text.substr(from, to - from) + ')';
    }
    return out;
}

// Pieces of 岚枢 text (keywords, names, literals, comment and block marks, astral and Han characters) that
// random tests glue into lines.
inline std::vector<std::string> vexorinPieces() {
    return {"类 窗口",
            "变量 名称 : 文本 = ",
            "'c'",
            "/*",
            "*/",
            "[[",
            "]]",
            "code ",
            "@code",
            "@end",
            "#this",
            "#cls<甲>",
            "列表<文本>",
            "方法 计算(",
            "数 : 整数,",
            ")",
            "123",
            "1.5e3f",
            "// 注",
            "如果 ",
            "真",
            " ",
            "x",
            "中",
            "\xF0\x9D\x84\x9E",
            "@注解",
            "=",
            "<",
            ">"};
}

}  // namespace lumatrace::testing
