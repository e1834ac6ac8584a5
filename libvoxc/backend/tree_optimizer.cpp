// GCC 12 follows the copier's child walk of every tree kind into each inlined copy and warns about
// member offsets of kinds that walk never reaches for the tree at hand.
#pragma GCC diagnostic ignored "-Warray-bounds"
#include "backend/tree_optimizer.h"

#include "annotate/annotation_processor.h"
#include "annotate/const_folding.h"
#include "attr/attributor.h"
#include "backend/block_splice.h"
#include "backend/lower_marks.h"
#include "code/flags.h"
#include "tree/tree_table.h"
#include "util/options.h"

namespace voxc {
namespace {

constexpr int32_t kWarning = int32_t(LogLevel::WARNING);
// Bodies of at most this many source lines are inlined.
constexpr uint32_t kInlineLines = 5;

Origin originOf(const Tree& t) { return {t.source, t.range()}; }

ExprPtr unparenthesised(ExprPtr e) {
    while (auto p = treeAs<ParensTree>(e)) e = p->expression;
    return e;
}

// Whether evaluating the expression can do anything besides giving its value: a call (also one that an
// operator, a property or an indexer stands for), a creation, an assignment, embedded code.
bool hasEffects(const ExprPtr& e) {
    if (!e) return false;
    switch (e->getKind()) {
        case TreeKind::LITERAL:
        case TreeKind::IDENTIFIER: return false;
        case TreeKind::FIELD_ACCESS: {
            auto t = std::static_pointer_cast<FieldAccessTree>(e);
            return symbolAs<MethodSymbol>(t->symbol) || hasEffects(t->target);
        }
        case TreeKind::PARENS: return hasEffects(std::static_pointer_cast<ParensTree>(e)->expression);
        case TreeKind::UNARY: return hasEffects(std::static_pointer_cast<UnaryTree>(e)->operand);
        case TreeKind::BINARY: {
            auto t = std::static_pointer_cast<BinaryTree>(e);
            return t->semantic || hasEffects(t->left) || hasEffects(t->right);
        }
        case TreeKind::TYPE_CAST: return hasEffects(std::static_pointer_cast<TypeCastTree>(e)->expression);
        case TreeKind::INSTANCE_OF: return hasEffects(std::static_pointer_cast<InstanceOfTree>(e)->expression);
        case TreeKind::ARRAY_ACCESS: {
            auto t = std::static_pointer_cast<ArrayAccessTree>(e);
            return t->accessMethod || hasEffects(t->array) || hasEffects(t->index);
        }
        default: return true;
    }
}

// A call or a creation can stand alone as a statement; other expressions with effects cannot.
bool standsAsStatement(const ExprPtr& e) {
    auto kind = e ? e->getKind() : TreeKind::ERRONEOUS;
    return kind == TreeKind::METHOD_INVOKE || kind == TreeKind::NEW_CLASS;
}

// The call a statement's expression runs first and whole: the expression itself, the value assigned to
// a name, or the returned value.
const MethodInvokeTree* leadingCall(const ExprPtr& e) {
    if (auto call = treeAs<MethodInvokeTree>(e)) return call.get();
    if (auto assign = treeAs<AssignTree>(e); assign && treeAs<IdentifierTree>(assign->target))
        return treeAs<MethodInvokeTree>(assign->value).get();
    if (auto ret = treeAs<ReturnTree>(e)) return treeAs<MethodInvokeTree>(ret->expression).get();
    return nullptr;
}

bool declaresLocals(const StmtPtr& s) {
    auto block = treeAs<BlockTree>(s);
    if (!block) return false;
    for (auto& statement : block->statements)
        if (statement && statement->getKind() == TreeKind::VARIABLE) return true;
    return false;
}

// The returns of a body, counted, and whether the only one is the value of its last statement: an
// inlined return cannot leave the caller, so only such bodies are inlined.
struct ReturnCounter : TreeWalker<int> {
    int returns = 0;
    void visitReturn(const std::shared_ptr<ReturnTree>& t, int p) override {
        ++returns;
        TreeWalker<int>::visitReturn(t, p);
    }
};

bool returnsOnlyAtEnd(const BlockTree& body, bool& returnsValue) {
    ReturnCounter counter;
    for (auto& s : body.statements) counter.visitTree(s, 0);
    returnsValue = false;
    if (counter.returns == 0) return true;
    auto last = body.statements.empty() ? nullptr : treeAs<ExpressionStatementTree>(body.statements.back());
    auto ret = last ? treeAs<ReturnTree>(last->expression) : nullptr;
    if (counter.returns != 1 || !ret || !ret->expression) return false;
    returnsValue = true;
    return true;
}

}  // namespace

TreeOptimizer::TreeOptimizer(const ContextPtr& context)
    : optimizeLevel_(Options::instance(context)->optimizeLevel), treeApi_(TreeApi::instance(context)),
      mangler_(NameMangler::instance(context)), sources_(SourceManager::instance(context)),
      messages_(Messages::instance(context)),
      inliner_(optimizeLevel_ >= 2 ? std::make_unique<MethodInvokeInline>(context) : nullptr),
      calls_(treeApi_, NameTable::instance(context), context->lookup<Attributor>()), maker_(context),
      conversions_(context) {}

void TreeOptimizer::optimizeClass(const std::shared_ptr<ClassTree>& cls) {
    OptimizeNode node;
    node.classTree = cls;
    visitTree(cls, node);
}

std::shared_ptr<ClassSymbol> TreeOptimizer::currentClass(const OptimizeNode& node) const {
    return node.classTree ? symbolAs<ClassSymbol>(node.classTree->symbol) : nullptr;
}

void TreeOptimizer::warn(const Tree& at, const std::string& key, FormatArgs args) {
    reportAt(*messages_, sources_->uriOf(at.source), at.range(), kWarning, key, args);
}

ExprPtr TreeOptimizer::expression(const ExprPtr& e, OptimizeNode& node) {
    ExprPtr out;
    if (e) detail::storeChild(out, visitTree(e, node));
    return out;
}

ExprPtr TreeOptimizer::literalFor(const ExprPtr& e) {
    InterpreterContext none;
    ConstValue value = calls_.expressions().evaluate(e, none);
    if (value.isNone()) return nullptr;
    return maker_.makeLiteral(std::move(value), originOf(*e));
}

// ---- declarations

TreePtr TreeOptimizer::visitClass(const std::shared_ptr<ClassTree>& t, OptimizeNode& node) {
    auto cls = symbolAs<ClassSymbol>(t->symbol);
    if (cls && cls->hasFlag(FLAG_FORBID_OUTPUT)) return t;
    for (auto& member : t->members) {
        SymbolPtr s = member ? declarationSymbol(*member) : nullptr;
        if (s && s->forceOutput) detail::storeChild(member, visitTree(member, node));
    }
    return t;
}

TreePtr TreeOptimizer::visitMethod(const std::shared_ptr<MethodTree>& t, OptimizeNode& node) {
    OptimizeNode inner;
    inner.classTree = node.classTree;
    inner.methodTree = t;
    inner.parent = &node;
    // Parameters are the method's signature: they stay, with their default values as written.
    if (t->body) detail::storeChild(t->body, visitTree(t->body, inner));
    return t;
}

TreePtr TreeOptimizer::visitEvent(const std::shared_ptr<EventTree>& t, OptimizeNode& node) {
    return visitMethod(t, node);
}

TreePtr TreeOptimizer::visitVariable(const std::shared_ptr<VariableTree>& t, OptimizeNode& node) {
    if (t->isParameter) return t;
    auto symbol = t->symbol;
    bool isLocal = symbol && !symbolAs<ClassSymbol>(symbol->getOwner());
    bool embedded = t->init && t->init->getKind() == TreeKind::CODE_EXPRESSION;
    if (isLocal && !symbol->forceOutput && !embedded) {
        ExprPtr init = unparenthesised(t->init);
        // An initialiser with effects inside a larger expression cannot stand alone: the declaration stays.
        if (hasEffects(init) && !standsAsStatement(init)) return t;
        warn(*t, "optimize.local-var.not-used", {symbol->nameText()});
        if (!hasEffects(init)) return nullptr;
        node.statementCall = node.inlineSite = treeAs<MethodInvokeTree>(init).get();
        TreePtr kept = visitTree(init, node);
        auto value = std::dynamic_pointer_cast<ExpressionTree>(kept);
        return value ? TreePtr(maker_.makeExpressionStatement(value, originOf(*t))) : nullptr;
    }
    if (t->init && !embedded) {
        node.inlineSite = treeAs<MethodInvokeTree>(t->init).get();
        t->init = expression(t->init, node);
    }
    return t;
}

// ---- statements

TreePtr TreeOptimizer::visitBlock(const std::shared_ptr<BlockTree>& t, OptimizeNode& node) {
    rebuildBlock(*t, [&](const StmtPtr& s, std::vector<StmtPtr>& before) {
        OptimizeNode inner;
        inner.classTree = node.classTree;
        inner.methodTree = node.methodTree;
        inner.parent = &node;
        inner.statementPending.emplace();
        StmtPtr result;
        if (s) detail::storeChild(result, visitTree(s, inner));
        before = std::move(*inner.statementPending);
        return result;
    });
    return t;
}

TreePtr TreeOptimizer::visitExpressionStatement(const std::shared_ptr<ExpressionStatementTree>& t, OptimizeNode& node) {
    if (!t->expression) return t;
    node.statementCall = treeAs<MethodInvokeTree>(t->expression).get();
    node.inlineSite = leadingCall(t->expression);
    TreePtr result = visitTree(t->expression, node);
    if (!result) return nullptr;
    detail::storeChild(t->expression, result);
    return t->expression ? t : nullptr;
}

StmtPtr TreeOptimizer::keptBranch(const std::shared_ptr<IfTree>& t, const StmtPtr& branch) {
    // A branch that declares locals stays a block of its own, behind a condition that is always true,
    // so that its names cannot meet those of the enclosing block.
    if (!declaresLocals(branch)) return branch;
    auto kept = placed<IfTree>(originOf(*t));
    kept->condition = maker_.makeLiteral(true, originOf(*t->condition));
    kept->thenBlock = treeAs<BlockTree>(branch);
    return kept;
}

TreePtr TreeOptimizer::visitIf(const std::shared_ptr<IfTree>& t, OptimizeNode& node) {
    if (!t->condition) return transformChildren(t, node);
    auto condition = expression(t->condition, node);
    auto literal = treeAs<LiteralTree>(condition);
    if (!literal || !literal->value.isBool()) {
        t->condition = condition;
        if (t->thenBlock) detail::storeChild(t->thenBlock, visitTree(t->thenBlock, node));
        if (t->elsePart) detail::storeChild(t->elsePart, visitTree(t->elsePart, node));
        return t;
    }
    if (literal->value.asBool()) {
        warn(*t->condition, "optimize.if.condition.always-true");
        StmtPtr then;
        if (t->thenBlock) detail::storeChild(then, visitTree(t->thenBlock, node));
        return keptBranch(t, then);
    }
    warn(*t->condition, "optimize.if.condition.always-false");
    StmtPtr otherwise;
    if (t->elsePart) detail::storeChild(otherwise, visitTree(t->elsePart, node));
    return keptBranch(t, otherwise);
}

TreePtr TreeOptimizer::visitWhileLoop(const std::shared_ptr<WhileLoopTree>& t, OptimizeNode& node) {
    if (!t->condition) return t;
    auto condition = expression(t->condition, node);
    auto literal = treeAs<LiteralTree>(condition);
    if (literal && literal->value.isBool() && !literal->value.asBool()) {
        warn(*t->condition, "optimize.while.condition.always-false");
        return nullptr;
    }
    t->condition = condition;
    return t;
}

TreePtr TreeOptimizer::visitReturn(const std::shared_ptr<ReturnTree>& t, OptimizeNode& node) {
    t->expression = expression(t->expression, node);
    return t;
}

TreePtr TreeOptimizer::visitAssign(const std::shared_ptr<AssignTree>& t, OptimizeNode& node) {
    // The target is written, not read: a name there is never a constant's value.
    if (!treeAs<IdentifierTree>(t->target)) t->target = expression(t->target, node);
    t->value = expression(t->value, node);
    return t;
}

// ---- expressions

TreePtr TreeOptimizer::visitIdentifier(const std::shared_ptr<IdentifierTree>& t, OptimizeNode&) {
    if (auto literal = symbolAs<VarSymbol>(t->symbol) ? literalFor(t) : nullptr) return literal;
    return t;
}

TreePtr TreeOptimizer::visitFieldAccess(const std::shared_ptr<FieldAccessTree>& t, OptimizeNode& node) {
    if (auto literal = literalFor(t)) return literal;
    t->target = expression(t->target, node);
    return t;
}

TreePtr TreeOptimizer::visitParens(const std::shared_ptr<ParensTree>& t, OptimizeNode& node) {
    t->expression = expression(t->expression, node);
    if (auto literal = treeAs<LiteralTree>(t->expression)) return literal;
    return t;
}

TreePtr TreeOptimizer::visitUnary(const std::shared_ptr<UnaryTree>& t, OptimizeNode& node) {
    t->operand = expression(t->operand, node);
    if (treeAs<LiteralTree>(t->operand))
        if (auto literal = literalFor(t)) return literal;
    return t;
}

TreePtr TreeOptimizer::visitBinary(const std::shared_ptr<BinaryTree>& t, OptimizeNode& node) {
    t->left = expression(t->left, node);
    t->right = expression(t->right, node);
    // Constant operands are of the basic classes, so an operator method attribution found for them (the
    // text class's "+") is the operation the table folds.
    auto left = treeAs<LiteralTree>(t->left), right = treeAs<LiteralTree>(t->right);
    // A literal lowered already holds escaped text, which a folded literal would escape again.
    if (!left || !right || isLowered(*left) || isLowered(*right)) return t;
    ConstValue folded = foldBinary(t->op, left->value, right->value);
    if (folded.isNone()) return t;
    return maker_.makeLiteral(std::move(folded), originOf(*t));
}

TreePtr TreeOptimizer::visitMethodInvoke(const std::shared_ptr<MethodInvokeTree>& t, OptimizeNode& node) {
    bool wholeStatement = node.statementCall == t.get();
    bool inlineSite = node.inlineSite == t.get();
    // Calls inside the arguments are neither the statement nor its leading call.
    node.statementCall = node.inlineSite = nullptr;
    conversions_.applyToInvocation(t);
    auto method = symbolAs<MethodSymbol>(t->method);
    // A virtual method or event may run an override; embedded-code and compile-time methods run at lowering.
    bool bound =
        method && !method->hasFlag(FLAG_VIRTUAL_METHOD | FLAG_VIRTUAL_EVENT | FLAG_PLATFORM_CODE | FLAG_COMPILE_TIME);
    if (optimizeLevel_ >= 3 && !wholeStatement && bound) {
        ConstValue value = calls_.evaluateCall(t);
        if (!value.isNone()) return maker_.makeLiteral(std::move(value), originOf(*t));
    }
    transformChildren(t, node);
    if (inliner_ && inlineSite && bound)
        if (auto inlined = inlineCall(t, !wholeStatement, node)) return *inlined;
    return t;
}

// ---- inlining

std::shared_ptr<MethodTree> TreeOptimizer::inlinableCallee(const std::shared_ptr<MethodInvokeTree>& call,
                                                           const OptimizeNode& node) const {
    auto method = symbolAs<MethodSymbol>(call->method);
    auto current = currentClass(node);
    if (!method || !node.methodTree || !node.statementPending || method->getKind() != SymbolKind::METHOD ||
        method->methodKind != METHOD_COMMON || method->hasFlag(FLAG_ASYNC) || method == node.methodTree->symbol)
        return nullptr;
    // The body's unqualified names mean the callee's class: only calls on the current object (or static
    // calls) of the same class read them as the callee would.
    if (!current || symbolAs<ClassSymbol>(method->getOwner()) != current) return nullptr;
    if (auto select = treeAs<FieldAccessTree>(call->callee)) {
        auto target = treeAs<IdentifierTree>(select->target);
        if (!target || target->symbol != current || !method->hasFlag(FLAG_STATIC)) return nullptr;
    } else if (!treeAs<IdentifierTree>(call->callee)) {
        return nullptr;
    }
    auto callee = treeAs<MethodTree>(treeApi_->declarationOf(method));
    if (!callee || callee == node.methodTree || !callee->body || (callee->modifiers & FLAG_ELIDED_BODY) != 0 ||
        callee->parameters.size() != call->arguments.size())
        return nullptr;
    if (callee->body->end.line - callee->body->start.line + 1 > kInlineLines) return nullptr;
    return callee;
}

std::shared_ptr<VariableTree> TreeOptimizer::local(const TypePtr& type, const ExprPtr& init, OptimizeNode& node,
                                                   const Origin& at) {
    std::string name = mangler_->nextName();
    auto v = maker_.makeVariable(name, type, init, 0, node.methodTree->symbol, at);
    v->symbol->outputName = name;
    v->symbol->forceOutput = true;
    if (v->varType) markSynthetic(*v->varType);
    return v;
}

std::optional<ExprPtr> TreeOptimizer::inlineCall(const std::shared_ptr<MethodInvokeTree>& call, bool valueUsed,
                                                 OptimizeNode& node) {
    auto callee = inlinableCallee(call, node);
    bool returnsValue = false;
    if (!callee || !returnsOnlyAtEnd(*callee->body, returnsValue)) return std::nullopt;
    auto method = symbolAs<MethodSymbol>(call->method);
    if (valueUsed && !returnsValue) return std::nullopt;
    Origin at = originOf(*call);
    auto& before = *node.statementPending;
    InlineNode in;
    in.caller = symbolAs<MethodSymbol>(node.methodTree->symbol);
    // A value the callee returns is kept even when unused: the returned expression may have effects.
    std::shared_ptr<VariableTree> result;
    if (returnsValue) {
        result = local(method->type, nullptr, node, at);
        in.result = symbolAs<VarSymbol>(result->symbol);
        before.push_back(result);
    }
    for (size_t i = 0; i < callee->parameters.size(); ++i) {
        auto& parameter = callee->parameters[i];
        auto holder = local(parameter->symbol ? parameter->symbol->type : nullptr, call->arguments[i], node, at);
        if (parameter->symbol) in.parameters[parameter->symbol.get()] = symbolAs<VarSymbol>(holder->symbol);
        before.push_back(holder);
    }
    for (auto& statement : inliner_->copyBody(callee, in)) before.push_back(statement);
    if (!valueUsed) return ExprPtr();
    auto reference = maker_.makeIdentifier(result->symbol, at);
    reference->type = call->type;
    return ExprPtr(reference);
}

}  // namespace voxc
