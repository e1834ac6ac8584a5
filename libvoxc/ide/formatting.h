#pragma once
// Re-indentation of a compiled file: the visitor compares the first line of each construct with the
// block level the construct belongs to and answers edits; the document itself is never changed.
#include <memory>
#include <optional>
#include <vector>

#include "ide/document.h"
#include "ide/ide_provider_base.h"
#include "ide/ide_records.h"
#include "tree/tree_visitor.h"
#include "util/name_table.h"

namespace voxc {

// Each line gets the indentation the whole-text formatter gives it (IDEStaticFunctions::lineLevels),
// so both follow one rule; the compiled unit adds what only it knows: the levels that calls of
// embedded-code methods open and close ("语句块类型"), closers that share the line of the last statement
// (moved onto a line of their own) and the gaps between arguments.
class FormattingVisitor : public TreeWalker<int> {
public:
    FormattingVisitor(std::shared_ptr<NameTable> names, const Document& document);

    // Walks the unit and answers every edit, in text order.
    std::vector<TextEdit> format(const std::shared_ptr<CompilationUnitTree>& unit);

    void visitClass(const std::shared_ptr<ClassTree>& t, int) override;
    void visitMethod(const std::shared_ptr<MethodTree>& t, int) override;
    void visitEvent(const std::shared_ptr<EventTree>& t, int) override;
    void visitBlock(const std::shared_ptr<BlockTree>& t, int) override;
    void visitExpressionStatement(const std::shared_ptr<ExpressionStatementTree>& t, int) override;
    void visitIf(const std::shared_ptr<IfTree>& t, int) override;
    void visitForLoop(const std::shared_ptr<ForLoopTree>& t, int) override;
    void visitWhileLoop(const std::shared_ptr<WhileLoopTree>& t, int) override;
    void visitMethodInvoke(const std::shared_ptr<MethodInvokeTree>& t, int) override;

private:
    // The level of the line: the text formatter's, moved by the embedded-code blocks around it.
    int levelAt(uint32_t line) const;
    // From `line` on, lines are moved by `offset` levels (until the next change).
    void shiftFrom(uint32_t line, int offset);
    // The closing "结束 …" of the construct that starts on `startLine` and ends on `endLine`: when it
    // shares the line of the construct's last part, it is moved onto a line of its own.
    void close(uint32_t startLine, uint32_t endLine, const std::optional<Position>& lastPart);
    void walkMethod(const std::shared_ptr<MethodTree>& t);
    // Replaces the indentation of every line that does not amount to its level (four spaces count as
    // one level).
    void indentLines();

    std::shared_ptr<NameTable> names_;
    const Document& document_;
    std::vector<TextEdit> edits_;
    std::vector<int> levels_;
    // (first line, offset) in line order: where the embedded-code blocks move the lines.
    std::vector<std::pair<uint32_t, int>> shifts_;
    int offset_ = 0;
    // Set while the else-if branch of an if chain is walked: the outermost if closes the chain.
    bool inElseIf_ = false;
};

class IDEFormattingProvider : public IDEProviderBase {
public:
    using IDEProviderBase::IDEProviderBase;
    FormattingResult format(const CompiledFile& file) const;
};

}  // namespace voxc
