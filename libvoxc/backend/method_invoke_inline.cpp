// GCC 12 follows the copier's child walk of every tree kind into each inlined copy and warns about
// member offsets of kinds that walk never reaches for the tree at hand.
#pragma GCC diagnostic ignored "-Warray-bounds"
#include "backend/method_invoke_inline.h"

namespace voxc {

MethodInvokeInline::MethodInvokeInline(const ContextPtr& context)
    : TreeCopier<InlineNode&>(true), mangler_(NameMangler::instance(context)), maker_(context) {}

std::vector<StmtPtr> MethodInvokeInline::copyBody(const std::shared_ptr<MethodTree>& callee, InlineNode& node) {
    std::vector<StmtPtr> out;
    if (callee && callee->body)
        for (const auto& statement : callee->body->statements) out.push_back(copy(statement, node));
    return out;
}

TreePtr MethodInvokeInline::visitIdentifier(const std::shared_ptr<IdentifierTree>& t, InlineNode& node) {
    if (t->symbol) {
        if (auto it = node.parameters.find(t->symbol.get()); it != node.parameters.end())
            return maker_.makeIdentifier(it->second, {t->source, t->range()});
        if (auto it = node.locals.find(t->symbol.get()); it != node.locals.end()) {
            auto id = std::static_pointer_cast<IdentifierTree>(copyNode(t, node));
            id->symbol = it->second;
            return id;
        }
    }
    return copyNode(t, node);
}

TreePtr MethodInvokeInline::visitReturn(const std::shared_ptr<ReturnTree>& t, InlineNode& node) {
    if (!node.result) return copyNode(t, node);
    Origin at{t->source, t->range()};
    return maker_.makeAssign(maker_.makeIdentifier(node.result, at), copy(t->expression, node), at);
}

template <class T>
TreePtr MethodInvokeInline::copyDeclaration(const std::shared_ptr<T>& t, InlineNode& node) {
    // The symbol first: the declaration's own name and its initialiser may already refer to it.
    SymbolPtr symbol;
    if (t->symbol) {
        symbol = SymbolCopier<>::copy(t->symbol);
        symbol->owner = node.caller;
        symbol->outputName = mangler_->nextName();
        node.locals[t->symbol.get()] = symbol;
    }
    auto c = std::static_pointer_cast<T>(copyNode(t, node));
    if (symbol) c->symbol = symbol;
    return c;
}

TreePtr MethodInvokeInline::visitVariable(const std::shared_ptr<VariableTree>& t, InlineNode& node) {
    return copyDeclaration(t, node);
}

TreePtr MethodInvokeInline::visitEvent(const std::shared_ptr<EventTree>& t, InlineNode& node) {
    return copyDeclaration(t, node);
}

}  // namespace voxc
