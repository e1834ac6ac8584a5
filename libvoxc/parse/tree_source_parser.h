#pragma once
// The parser the pipeline uses: an ordinary source goes through SourceParser and the unit merger;
// a tree source (a parent with child sources) is merged into one unit when the options allow it.
#include "parse/parser.h"
#include "tree/tree_table.h"

namespace voxc {

class TreeSourceParser final : public Parser {
public:
    TreeSourceParser(const ContextPtr& context, SourcePtr source, bool allowEmptyElements = false);

    std::shared_ptr<CompilationUnitTree> parseCompilationUnit() override;
    // Only whole units are parsed here; the others throw std::runtime_error.
    StmtPtr parseStatement() override;
    ExprPtr parseExpression() override;
    ExprPtr parseType() override;
    std::shared_ptr<CodeStatementTree> parseCode() override;
    std::shared_ptr<KVLEntity> parseKVLEntity() override;

private:
    std::shared_ptr<CompilationUnitTree> merge(const std::shared_ptr<CompilationUnitTree>& parent,
                                               const SourcePtr& source);

    ContextPtr context_;
    SourcePtr source_;
    bool allowEmpty_;
    std::shared_ptr<CompilationUnitMerger> merger_;
};

}  // namespace voxc
