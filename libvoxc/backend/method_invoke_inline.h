#pragma once
// Copies a small method's body into its caller: parameters read the locals that hold the arguments, a
// return stores its value into the result local, and every local of the body becomes a local of the
// caller with its own output name, so two inlined copies never declare one name twice.
#include <memory>
#include <unordered_map>

#include "code/name_mangler.h"
#include "code/symbol_copier.h"
#include "tree/tree_maker.h"
#include "tree/tree_visitor.h"
#include "util/context.h"

namespace voxc {

struct InlineNode {
    std::shared_ptr<MethodSymbol> caller;
    std::shared_ptr<VarSymbol> result;  // absent when the call's value is not used
    std::unordered_map<const Symbol*, std::shared_ptr<VarSymbol>> parameters;  // callee parameter → its local
    // Filled by the copy: each local of the callee → its copy in the caller.
    std::unordered_map<const Symbol*, SymbolPtr> locals;
};

class MethodInvokeInline : public TreeCopier<InlineNode&>, private SymbolCopier<> {
public:
    explicit MethodInvokeInline(const ContextPtr& context);
    using TreeCopier<InlineNode&>::copy;

    // The callee's body statements as statements of the caller.
    std::vector<StmtPtr> copyBody(const std::shared_ptr<MethodTree>& callee, InlineNode& node);

    TreePtr visitIdentifier(const std::shared_ptr<IdentifierTree>& t, InlineNode& node) override;
    TreePtr visitReturn(const std::shared_ptr<ReturnTree>& t, InlineNode& node) override;
    TreePtr visitVariable(const std::shared_ptr<VariableTree>& t, InlineNode& node) override;
    TreePtr visitEvent(const std::shared_ptr<EventTree>& t, InlineNode& node) override;

private:
    // The declaration's symbol copied into the caller, renamed, and bound to the copied tree.
    template <class T>
    TreePtr copyDeclaration(const std::shared_ptr<T>& t, InlineNode& node);

    std::shared_ptr<NameMangler> mangler_;
    TreeMaker maker_;
};

}  // namespace voxc
