#pragma once
// Calls of embedded-code methods ("嵌入式代码") become the method's code, with the call's arguments in
// place of the parameters and the built-in references ("sys") resolved at the call site.
#include <memory>
#include <string>
#include <unordered_map>

#include "code/symbol_table.h"
#include "tree/tree_api.h"
#include "tree/tree_maker.h"
#include "tree/tree_visitor.h"
#include "util/context.h"
#include "util/name_table.h"
#include "util/options.h"
#include "util/source_manager.h"

namespace voxc {

struct PlatformCodeNode {
    ExprPtr receiver;                                      // the object an instance method is called on
    std::unordered_map<const Symbol*, ExprPtr> arguments;  // parameter → the argument passed for it
    SourceId source = kNoSource;                           // of the call site
    Position position;
};

class PlatformCodeInline : public TreeCopier<PlatformCodeNode&> {
public:
    explicit PlatformCodeInline(const ContextPtr& context);

    // The code of `call`'s method as an expression at the call's range; null when the method has no
    // declaration. For an instance method, `receiver` is the object (the first argument of a call
    // that already passes it, see `receiverIsFirstArgument`).
    std::shared_ptr<CodeExpressionTree> inlineExpression(const std::shared_ptr<MethodInvokeTree>& call,
                                                         const ExprPtr& receiver, bool receiverIsFirstArgument);
    // The same code as a statement (multi-line when it has more than one segment).
    std::shared_ptr<CodeStatementTree> inlineStatement(const std::shared_ptr<MethodInvokeTree>& call,
                                                       const ExprPtr& receiver, bool receiverIsFirstArgument);
    // A built-in reference ("line", "source", "main_pkg", "time") as code text for a call site.
    std::shared_ptr<CodeTextTree> systemValue(const std::shared_ptr<CodeRefTree>& ref, SourceId source,
                                              Position position);

    TreePtr visitIdentifier(const std::shared_ptr<IdentifierTree>& t, PlatformCodeNode& node) override;
    TreePtr visitCodeRef(const std::shared_ptr<CodeRefTree>& t, PlatformCodeNode& node) override;

private:
    // The copied code segments of the method's embedded-code statements; false without a declaration.
    bool copyCode(const std::shared_ptr<MethodInvokeTree>& call, const ExprPtr& receiver, bool receiverIsFirstArgument,
                  std::vector<std::shared_ptr<CodeSegmentTree>>& segments);

    std::shared_ptr<NameTable> names_;
    std::shared_ptr<SourceManager> sources_;
    std::shared_ptr<Options> options_;
    std::shared_ptr<SymbolTable> symbols_;
    std::shared_ptr<TreeApi> trees_;
    TreeMaker maker_;
};

}  // namespace voxc
