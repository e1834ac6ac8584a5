#pragma once
// Text functions the editor calls while the user types. They run the lexer over the text and need no
// compilation, so they answer even for a file that does not parse.
#include <string>
#include <string_view>
#include <vector>

#include "util/position.h"

namespace voxc {

class IDEStaticFunctions {
public:
    // Re-indents a whole text with one tab per block level and writes every closing "结束" together
    // with its block word ("结束 属性" for getters and setters). Code between "@code" and "@end" is
    // copied as it stands.
    static std::string formatText(std::string_view text);
    // The indentation level formatText gives each line of the text (the editor's lines), -1 for a line
    // it writes as it stands: blank, inside embedded code, or begun inside a string or comment.
    static std::vector<int> lineLevels(std::string_view text);

    // What to insert after a line break typed at `position`: the closing line of the innermost block
    // opened up to that line ("\t\t结束 如果"), or nothing. The position must be at the end of its line.
    static std::string newLine(std::string_view text, const Position& position);

    // 4 when the text typed before `column` on a line opens a block (the next line is indented one
    // step deeper), 0 otherwise.
    static int indentAdvance(std::string_view lineText, int column);
};

}  // namespace voxc
