#pragma once
// Re-indentation of a compiled file: the visitor compares the first line of each construct with the
// block level the construct belongs to and answers edits; the document itself is never changed.
#include <memory>
#include <optional>
#include <unordered_set>
#include <vector>

#include "ide/document.h"
#include "ide/ide_provider_base.h"
#include "ide/ide_records.h"
#include "tree/tree_visitor.h"
#include "util/name_table.h"

namespace voxc {

class FormattingVisitor : public TreeWalker<int> {
public:
    FormattingVisitor(std::shared_ptr<NameTable> names, const Document& document, std::vector<TextEdit>& edits);

    void visitClass(const std::shared_ptr<ClassTree>& t, int) override;
    void visitVariable(const std::shared_ptr<VariableTree>& t, int) override;
    void visitMethod(const std::shared_ptr<MethodTree>& t, int) override;
    void visitEvent(const std::shared_ptr<EventTree>& t, int) override;
    void visitBlock(const std::shared_ptr<BlockTree>& t, int) override;
    void visitExpressionStatement(const std::shared_ptr<ExpressionStatementTree>& t, int) override;
    void visitIf(const std::shared_ptr<IfTree>& t, int) override;
    void visitSwitch(const std::shared_ptr<SwitchTree>& t, int) override;
    void visitCase(const std::shared_ptr<CaseTree>& t, int) override;
    void visitForEach(const std::shared_ptr<ForEachTree>& t, int) override;
    void visitForLoop(const std::shared_ptr<ForLoopTree>& t, int) override;
    void visitWhileLoop(const std::shared_ptr<WhileLoopTree>& t, int) override;
    void visitFieldAccess(const std::shared_ptr<FieldAccessTree>& t, int) override;
    void visitMethodInvoke(const std::shared_ptr<MethodInvokeTree>& t, int) override;

private:
    // Replaces the indentation of the line by `level` tabs unless it already amounts to that level
    // (four spaces count as one level). Each line is settled once, by the first rule that reaches it.
    void fixLine(uint32_t line, int level);
    // The closing "结束 …" of a construct whose last line is `endLine`: when it shares the line of the
    // construct's last part, it is moved onto a line of its own; otherwise its line is fixed.
    void close(uint32_t endLine, const std::optional<Position>& lastPart);
    void walkMethod(const std::shared_ptr<MethodTree>& t);
    void walkMultiLine(const TreePtr& t);

    std::shared_ptr<NameTable> names_;
    const Document& document_;
    std::vector<TextEdit>& edits_;
    int level_ = 0;
    // Lines that begin inside a string or comment of several lines: their leading blanks are content.
    std::vector<bool> continuation_;
    std::unordered_set<uint32_t> settled_;
    // Set while the else-if branch of an if chain is walked: the outermost if closes the chain.
    bool inElseIf_ = false;
};

class IDEFormattingProvider : public IDEProviderBase {
public:
    using IDEProviderBase::IDEProviderBase;
    void format(const Uri& uri, const IDERequestToken& token, FormattingResult& result);
};

}  // namespace voxc
