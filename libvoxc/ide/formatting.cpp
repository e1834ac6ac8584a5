#include "ide/formatting.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <tuple>

#include "code/symbol.h"
#include "ide/static_functions.h"
#include "parse/lexer.h"

namespace voxc {
namespace {

using K = TokenKind;

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// Byte offset of a column (in code points) of a UTF-8 line; past the end means the end.
size_t byteOffset(std::string_view line, uint32_t column) {
    size_t i = 0;
    for (uint32_t seen = 0; i < line.size(); ++i) {
        if ((uint8_t(line[i]) & 0xC0) == 0x80) continue;
        if (seen++ == column) return i;
    }
    return line.size();
}

// The first tokens of a piece of line, blanks skipped.
std::vector<TokenKind> leadingTokens(std::string_view text, size_t count) {
    Lexer lexer{std::string(text)};
    std::vector<TokenKind> kinds;
    for (TokenKind k; kinds.size() < count && (k = lexer.lex()) != K::END_OF_INPUT;)
        if (k != K::WHITESPACE) kinds.push_back(k);
    return kinds;
}

bool startsWithEnd(std::string_view text) {
    auto kinds = leadingTokens(text, 1);
    return !kinds.empty() && kinds[0] == K::END;
}

std::optional<Position> lastStatementEnd(const std::shared_ptr<BlockTree>& block) {
    if (!block || block->statements.empty() || !block->statements.back()) return std::nullopt;
    return block->statements.back()->end;
}

// The last statement of an if chain: of its final else block, else of the last then block.
std::optional<Position> lastOfChain(const IfTree& t) {
    const IfTree* node = &t;
    while (node->elsePart && node->elsePart->getKind() == TreeKind::IF)
        node = static_cast<const IfTree*>(node->elsePart.get());
    if (auto block = treeAs<BlockTree>(node->elsePart)) return lastStatementEnd(block);
    return lastStatementEnd(node->thenBlock);
}

}  // namespace

FormattingVisitor::FormattingVisitor(std::shared_ptr<NameTable> names, const Document& document)
    : names_(std::move(names)), document_(document), levels_(IDEStaticFunctions::lineLevels(document.text())) {}

std::vector<TextEdit> FormattingVisitor::format(const std::shared_ptr<CompilationUnitTree>& unit) {
    visitTree(unit, 0);
    indentLines();
    std::stable_sort(edits_.begin(), edits_.end(), [](const TextEdit& a, const TextEdit& b) {
        return std::tie(a.range.start.line, a.range.start.column) < std::tie(b.range.start.line, b.range.start.column);
    });
    return std::move(edits_);
}

int FormattingVisitor::levelAt(uint32_t line) const {
    int offset = 0;
    for (const auto& [from, by] : shifts_) {
        if (from > line) break;
        offset = by;
    }
    return std::max(0, (line < levels_.size() ? levels_[line] : 0) + offset);
}

void FormattingVisitor::shiftFrom(uint32_t line, int offset) {
    // Calls are walked in text order, so a later change never starts before an earlier one.
    while (!shifts_.empty() && shifts_.back().first >= line) shifts_.pop_back();
    shifts_.emplace_back(line, offset);
}

void FormattingVisitor::indentLines() {
    const auto& lines = document_.lines();
    for (uint32_t line = 0; line < lines.size() && line < levels_.size(); ++line) {
        if (levels_[line] < 0) continue;
        const int level = levelAt(line);
        const std::string& text = lines[line];
        uint32_t spaces = 0, tabs = 0;
        for (size_t i = 0; i < text.size() && isBlank(text[i]); ++i) ++(text[i] == ' ' ? spaces : tabs);
        if (spaces % 4 == 0 && spaces / 4 + tabs == uint32_t(level)) continue;
        edits_.push_back({Range{{line, 0, 0}, {line, spaces + tabs, 0}}, std::string(size_t(level), '\t')});
    }
}

void FormattingVisitor::close(uint32_t startLine, uint32_t endLine, const std::optional<Position>& lastPart) {
    const auto& lines = document_.lines();
    if (endLine >= lines.size() || !lastPart || lastPart->line != endLine) return;
    const std::string& text = lines[endLine];
    size_t at = byteOffset(text, lastPart->column), next = at;
    while (next < text.size() && isBlank(text[next])) ++next;
    if (!startsWithEnd(std::string_view(text).substr(next))) return;
    // The closer's own line is at the level of the construct's first line, as the text formatter puts it.
    Position from{endLine, lastPart->column, 0}, to{endLine, lastPart->column + uint32_t(next - at), 0};
    edits_.push_back({Range{from, to}, "\n" + std::string(size_t(levelAt(startLine)), '\t')});
}

void FormattingVisitor::visitClass(const std::shared_ptr<ClassTree>& t, int p) {
    walkChildren(*t, p);
    // A class's range runs to the token that ends its body (the next class or the end of the text), so
    // its "结束 类" is looked for between its last member and that token.
    std::optional<Position> last;
    Position from{t->start.line + 1, 0, 0};
    if (!t->members.empty() && t->members.back()) from = *(last = t->members.back()->end);
    const auto& lines = document_.lines();
    for (uint32_t line = from.line; line <= t->end.line && line < lines.size(); ++line) {
        std::string_view text = lines[line];
        if (line == from.line) text = text.substr(byteOffset(text, from.column));
        auto kinds = leadingTokens(text, 2);
        if (kinds.size() == 2 && kinds[0] == K::END && kinds[1] == K::CLASS) return close(t->start.line, line, last);
    }
}

void FormattingVisitor::walkMethod(const std::shared_ptr<MethodTree>& t) {
    walkChildren(*t, 0);
    if (t->end.line > t->start.line) close(t->start.line, t->end.line, lastStatementEnd(t->body));
}

void FormattingVisitor::visitMethod(const std::shared_ptr<MethodTree>& t, int) { walkMethod(t); }
void FormattingVisitor::visitEvent(const std::shared_ptr<EventTree>& t, int) { walkMethod(t); }

void FormattingVisitor::visitBlock(const std::shared_ptr<BlockTree>& t, int p) {
    // An embedded-code block left open ends with the block that holds its opening call.
    const int outer = offset_;
    walkChildren(*t, p);
    if (offset_ != outer && !t->statements.empty() && t->statements.back())
        shiftFrom(t->statements.back()->end.line + 1, outer);
    offset_ = outer;
}

void FormattingVisitor::visitExpressionStatement(const std::shared_ptr<ExpressionStatementTree>& t, int p) {
    // Calls of embedded-code methods may open or close a block of their own ("开始绘制()" … "结束绘制()").
    auto invoke = treeAs<MethodInvokeTree>(t->expression);
    auto method = invoke ? invoke->method : nullptr;
    if (method && method->hasProperty(names_->blockType)) {
        const std::string& kind = method->property(names_->blockType);
        if (kind == "start") {
            shiftFrom(t->end.line + 1, ++offset_);
        } else if (kind == "end") {
            offset_ = std::max(0, offset_ - 1);
            shiftFrom(t->start.line, offset_);
        } else {
            // A call between the two stands out one level, at the opening call's level.
            shiftFrom(t->start.line, offset_ - 1);
            shiftFrom(t->end.line + 1, offset_);
        }
    }
    walkChildren(*t, p);
}

void FormattingVisitor::visitIf(const std::shared_ptr<IfTree>& t, int) {
    const bool elseIf = inElseIf_;
    inElseIf_ = false;
    visitTree(t->condition, 0);
    visitTree(t->thenBlock, 0);
    if (t->elsePart) {
        inElseIf_ = t->elsePart->getKind() == TreeKind::IF;
        visitTree(t->elsePart, 0);
        inElseIf_ = false;
    }
    if (!elseIf && t->end.line > t->start.line) close(t->start.line, t->end.line, lastOfChain(*t));
}

void FormattingVisitor::visitForLoop(const std::shared_ptr<ForLoopTree>& t, int p) {
    walkChildren(*t, p);
    if (t->end.line > t->start.line) close(t->start.line, t->end.line, lastStatementEnd(t->body));
}

void FormattingVisitor::visitWhileLoop(const std::shared_ptr<WhileLoopTree>& t, int p) {
    walkChildren(*t, p);
    if (t->end.line > t->start.line) close(t->start.line, t->end.line, lastStatementEnd(t->body));
}

void FormattingVisitor::visitMethodInvoke(const std::shared_ptr<MethodInvokeTree>& t, int) {
    visitTree(t->callee, 0);
    for (const auto& argument : t->arguments) visitTree(argument, 0);
    const auto& lines = document_.lines();
    for (size_t i = 1; i < t->arguments.size(); ++i) {
        const auto &previous = t->arguments[i - 1], &argument = t->arguments[i];
        if (!previous || !argument || previous->end.line != argument->start.line) continue;
        const uint32_t line = argument->start.line;
        if (line >= lines.size() || argument->start.column < previous->end.column) continue;
        if (argument->start.column - previous->end.column == 2) continue;
        // Only a gap of blanks around the one comma is rewritten, so comments in it stay.
        std::string_view text = lines[line];
        size_t from = byteOffset(text, previous->end.column), to = byteOffset(text, argument->start.column);
        std::string_view gap = text.substr(from, to - from);
        size_t comma = gap.find(',');
        size_t wideComma = gap.find("，");
        if ((comma == std::string_view::npos) == (wideComma == std::string_view::npos)) continue;
        size_t commaLength = comma != std::string_view::npos ? 1 : std::string_view("，").size();
        size_t at = comma != std::string_view::npos ? comma : wideComma;
        std::string rest = std::string(gap.substr(0, at)) + std::string(gap.substr(at + commaLength));
        if (!std::all_of(rest.begin(), rest.end(), isBlank)) continue;
        edits_.push_back({Range{{line, previous->end.column, 0}, {line, argument->start.column, 0}}, ", "});
    }
}

FormattingResult IDEFormattingProvider::format(const CompiledFile& file) const {
    return {FormattingVisitor(NameTable::instance(context_), *file.document).format(file.unit)};
}

}  // namespace voxc
