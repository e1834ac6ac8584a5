#pragma once
// Parsers: source text into syntax trees. Bad input never throws; it becomes diagnostics and
// erroneous trees, and a unit is always answered.
#include <memory>

#include "tree/kvl_tree.h"
#include "tree/tree.h"
#include "util/context.h"
#include "util/source.h"

namespace voxc {

class Parser {
public:
    virtual ~Parser() = default;
    virtual std::shared_ptr<CompilationUnitTree> parseCompilationUnit() = 0;
    virtual StmtPtr parseStatement() = 0;
    virtual ExprPtr parseExpression() = 0;
    virtual ExprPtr parseType() = 0;
    virtual std::shared_ptr<CodeStatementTree> parseCode() = 0;
    // One entity of the layout format, after any blank lines and comments; null at the end of input.
    virtual std::shared_ptr<KVLEntity> parseKVLEntity() = 0;
};

// How deep declarations, statements and expressions may nest (a chain of operators counts one level
// per operator). Deeper input is reported, never parsed by unbounded recursion.
inline constexpr int kMaxNesting = 500;

class SourceParser final : public Parser {
public:
    // `allowEmptyElements`: whether an array literal may hold empty elements (layout entities).
    SourceParser(const ContextPtr& context, SourcePtr source, bool allowEmptyElements = false);
    // A parser of `text`, the part of the source's text from a token at `start` on, whose trees are
    // placed in the whole text's lines and columns (the re-reading of one member of a class).
    SourceParser(const ContextPtr& context, SourcePtr source, std::string text, const Position& start);
    ~SourceParser() override;

    std::shared_ptr<CompilationUnitTree> parseCompilationUnit() override;
    StmtPtr parseStatement() override;
    ExprPtr parseExpression() override;
    ExprPtr parseType() override;
    std::shared_ptr<CodeStatementTree> parseCode() override;
    std::shared_ptr<KVLEntity> parseKVLEntity() override;
    // The class member (field, method, property accessor, event declaration or handler) the text
    // starts with, read as a class body reads it; null when the text starts with anything else.
    std::shared_ptr<AnnotatedTree> parseClassMember();

private:
    class Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace voxc
