// GCC 12 follows the copier's child walk of every tree kind into each inlined copy and warns about
// member offsets of kinds that walk never reaches for the tree at hand.
#pragma GCC diagnostic ignored "-Warray-bounds"
#include "backend/tree_lower.h"

#include "annotate/annotation_processor.h"
#include "backend/block_splice.h"
#include "backend/lower_marks.h"
#include "backend/member_lookup.h"
#include "code/super_chain.h"

namespace voxc {
namespace {

constexpr int32_t kError = int32_t(LogLevel::ERROR);

Origin originOf(const Tree& t) { return {t.source, t.range()}; }

// Raw tabs, line breaks and double quotes as the escapes generated code reads. A text literal keeps
// its escapes as written, so a backslash and the byte after it already form an escape and are copied
// as they are: escaping them again would change the text (and a literal lowered twice would grow).
// A backslash that ends the text is doubled.
std::string escapeText(const std::string& text) {
    std::string out;
    // Room for about a tenth more than the input; a text with more escapes simply makes the string
    // grow.
    out.reserve(size_t(double(text.size()) * 1.1) + 2);
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        switch (c) {
            case '\t': out += "\\t"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '"': out += "\\\""; break;
            case '\\':
                // The pair is copied in one step, so the quote in a written \" is not escaped
                // again. A backslash before a raw line break forms no escape: it is doubled here,
                // and the next round writes the break as \n.
                if (i + 1 < text.size() && text[i + 1] != '\n' && text[i + 1] != '\r') {
                    out += c;
                    out += text[++i];
                } else {
                    out += "\\\\";
                }
                break;
            default: out += c;
        }
    }
    return out;
}

}  // namespace

// Without a platform the plain PlatformLower stands in, so platform_ is never null here and its
// hooks are called without a check.
TreeLower::TreeLower(const ContextPtr& context, std::unique_ptr<PlatformLower> platform)
    : context_(context), mangler_(NameMangler::instance(context)), names_(NameTable::instance(context)),
      symbols_(SymbolTable::instance(context)), annotations_(AnnotationManager::instance(context)),
      trees_(TreeTable::instance(context)), treeApi_(TreeApi::instance(context)),
      sources_(SourceManager::instance(context)), options_(Options::instance(context)),
      messages_(Messages::instance(context)),
      platform_(platform ? std::move(platform) : std::make_unique<PlatformLower>()), codeInline_(context),
      types_(context), maker_(context), conversions_(context), async_(context) {}

// A class past STATE_TRACED is left alone, which makes a second request harmless. The state moves
// on only after the whole visit, including the classes queued during it.
void TreeLower::lowerClass(const std::shared_ptr<ClassTree>& cls) {
    auto symbol = symbolAs<ClassSymbol>(cls->symbol);
    if (symbol && symbol->state > STATE_TRACED) return;
    LowerNode node;
    node.classTree = cls;
    visitTree(cls, node);
    if (symbol) symbol->state = STATE_LOWERED;
}

// The child keeps a pointer to its parent, so it must not outlive it. With `ownStatements` it gets
// a list of its own for statements that have to stand before the one being lowered; see
// visitBlock.
LowerNode TreeLower::child(LowerNode& parent, const TreePtr& enclosing, bool ownStatements) {
    LowerNode c;
    c.classTree = parent.classTree;
    c.methodTree = parent.methodTree;
    c.enclosing = enclosing;
    c.parent = &parent;
    if (ownStatements) c.statementPending.emplace();
    return c;
}

// Climbs to the node without a parent, the one whose classPending visitClass empties.
LowerNode& TreeLower::classLevel(LowerNode& node) {
    LowerNode* n = &node;
    while (n->parent) n = n->parent;
    return *n;
}

std::shared_ptr<ClassSymbol> TreeLower::currentClass(const LowerNode& node) const {
    return node.classTree ? symbolAs<ClassSymbol>(node.classTree->symbol) : nullptr;
}

// The result may be another tree than `e`, so callers have to store it. The callee flag is set for
// this visit and put back afterwards, so that lowering a nested expression cannot change how the
// rest of the caller's tree is read.
ExprPtr TreeLower::expression(const ExprPtr& e, LowerNode& node, bool callee) {
    if (!e) return e;
    bool saved = node.calleePosition;
    node.calleePosition = callee;
    ExprPtr out;
    detail::storeChild(out, visitTree(e, node));
    node.calleePosition = saved;
    return out;
}

// Null comes back for a null statement, and also when lowering drops the statement.
StmtPtr TreeLower::statement(const StmtPtr& s, LowerNode& node) {
    StmtPtr out;
    if (s) detail::storeChild(out, visitTree(s, node));
    return out;
}

ExprPtr TreeLower::typeTree(const TypePtr& type, const Origin& at) { return conversions_.syntheticType(type, at); }

// ---- declarations

TreePtr TreeLower::visitClass(const std::shared_ptr<ClassTree>& t, LowerNode& node) {
    auto cls = symbolAs<ClassSymbol>(t->symbol);
    // A class that must not be output is returned as it is: its members are not lowered and the
    // platform hooks do not run.
    if (cls && cls->hasFlag(FLAG_FORBID_OUTPUT)) {
        cls->forceOutput = false;
        return t;
    }
    platform_->beforeClass(t);
    for (auto& member : t->members) {
        // Only members marked for output are lowered; the others keep their unlowered trees.
        SymbolPtr s = member ? declarationSymbol(*member) : nullptr;
        if (s && s->forceOutput) member = statement(member, node);
    }
    // Members made during the loop, such as the body method of an async method, wait in
    // classPending because adding to t->members while it is being walked would invalidate the
    // iteration. They are appended as they are, without another visit.
    auto& pending = classLevel(node).classPending;
    for (auto& m : pending) t->members.push_back(m);
    pending.clear();
    giveDefaultBase(t);
    platform_->afterClass(t);
    std::vector<TreePtr> later;
    // The queue is emptied before it is walked, since lowering a queued class can queue further
    // ones. This comes after afterClass, when the hooks have finished with the current class.
    later.swap(platform_->pending);
    for (const auto& tree : later) {
        if (auto c = treeAs<ClassTree>(tree)) lowerClass(c);
        else visitTree(tree, node);
    }
    return t;
}

// Applies on Windows only, to classes that name no superclass. The default base itself is
// excluded, as it would become its own ancestor. The tree, the symbol and the type each record the
// superclass, so all three are set together.
void TreeLower::giveDefaultBase(const std::shared_ptr<ClassTree>& t) {
    auto cls = symbolAs<ClassSymbol>(t->symbol);
    auto base = symbols_->defaultBaseClass();
    if (options_->platform != TargetPlatform::WINDOWS || !cls || t->superclass || !base || base == cls) return;
    t->superclass = typeTree(base->type, originOf(*t));
    cls->superClass = base;
    if (auto type = typeAs<ClassType>(cls->type)) type->superType = base->type;
}

void TreeLower::lowerLater(const std::shared_ptr<ClassSymbol>& cls) {
    // Classes already lowered, without a full name or without a known tree have nothing to queue.
    // The search below keeps a class from entering the queue twice.
    if (!cls || cls->state > STATE_TRACED || !cls->fullName) return;
    auto entry = trees_->findClass(cls->fullName->getString());
    if (!entry || !entry->cls) return;
    // Not now: the platform's hooks keep what they found out about the class being lowered until its end.
    for (const auto& tree : platform_->pending)
        if (tree == entry->cls) return;
    platform_->pending.push_back(entry->cls);
}

// Gives an instance method of a reference class its object as an explicit first parameter, so f(a,
// b) becomes f(r, a, b) with a generated name for r. Returns null where the method keeps the
// ordinary `this`, and currentObject then falls back to it.
std::shared_ptr<VarSymbol> TreeLower::addAliasReceiver(const std::shared_ptr<MethodTree>& t, const LowerNode& node) {
    auto cls = currentClass(node);
    auto method = symbolAs<MethodSymbol>(t->symbol);
    if (!cls || !method || !cls->hasProperty(names_->referenceClass) || !t->body) return nullptr;
    // Embedded code is inlined with the arguments of its calls in place of its parameters, and a method
    // without a body has nothing that could read the receiver.
    if (method->hasFlag(FLAG_STATIC) || method->hasFlag(FLAG_PLATFORM_CODE) || (t->modifiers & FLAG_ELIDED_BODY) ||
        method->methodKind == METHOD_EVENT_DECL)
        return nullptr;
    Origin at = originOf(*t);
    auto receiver = maker_.makeVariable(mangler_->nextName(), cls->type, nullptr, 0, method, at);
    receiver->isParameter = true;
    auto symbol = symbolAs<VarSymbol>(receiver->symbol);
    symbol->isParameter = true;
    symbol->outputName = receiver->name->name->getString();
    symbol->forceOutput = true;
    // The receiver goes to the front of both lists, the tree's and the symbol's, so that a
    // position means the same parameter in each.
    t->parameters.insert(t->parameters.begin(), receiver);
    method->parameters.insert(method->parameters.begin(), symbol);
    return symbol;
}

// The object that code at this point runs on: the receiver parameter inside a method that got one,
// otherwise `this` of the class being lowered.
ExprPtr TreeLower::currentObject(const LowerNode& node, const Origin& at) {
    if (aliasReceiver_) return maker_.makeIdentifier(aliasReceiver_, at);
    return maker_.makeThis(currentClass(node), at);
}

// Lowers methods and event handlers alike. Parameters and body come first and the async rewriting
// last, so that it works on a lowered body.
TreePtr TreeLower::visitMethod(const std::shared_ptr<MethodTree>& t, LowerNode& node) {
    LowerNode inner = child(node, t, true);
    inner.methodTree = t;
    bool method = t->getKind() == TreeKind::METHOD;
    // Saved for both kinds but replaced only for a method. The old value returns after lowerAsync,
    // whose hook lowers expressions that may still refer to the receiver.
    auto outerReceiver = aliasReceiver_;
    // A handler written inside a method runs on the method's object.
    if (method) aliasReceiver_ = addAliasReceiver(t, node);
    if (t->symbol) t->symbol->type = types_.transform(t->symbol->type);
    for (auto& p : t->parameters) detail::storeChild(p, visitTree(p, inner));
    int outerLoops = std::exchange(loopDepth_, 0);  // a handler's body runs apart from the loops around it
    if (t->body) detail::storeChild(t->body, visitTree(t->body, inner));
    loopDepth_ = outerLoops;
    if (method && t->symbol && t->symbol->hasFlag(FLAG_ASYNC) && t->body && node.classTree) lowerAsync(t, inner);
    aliasReceiver_ = outerReceiver;
    return t;
}

// The hooks capture `inner` and this object by reference, so they are valid only while this call
// runs. Classes the rewriting needs are queued rather than lowered at once, and the new body
// method goes to the class level, where visitClass appends it.
void TreeLower::lowerAsync(const std::shared_ptr<MethodTree>& t, LowerNode& inner) {
    AsyncLoweringHooks hooks;
    hooks.lowerExpression = [&](const ExprPtr& e) { return expression(e, inner); };
    hooks.lowerClass = [&](const std::shared_ptr<ClassSymbol>& cls) { lowerLater(cls); };
    auto lowered = async_.lowerMethod(inner.classTree, t, hooks);
    if (lowered.bodyMethod) classLevel(inner).classPending.push_back(lowered.bodyMethod);
    if (lowered.contextClass) giveDefaultBase(lowered.contextClass);
}

TreePtr TreeLower::visitVariable(const std::shared_ptr<VariableTree>& t, LowerNode& node) {
    auto symbol = t->symbol;
    // A parameter's default value is not code of the method: each call that leaves the argument out gets
    // a copy, lowered where the call stands.
    auto variable = symbolAs<VarSymbol>(symbol);
    bool parameter = t->isParameter || (variable && variable->isParameter);
    if (t->init && !parameter && t->init->getKind() != TreeKind::CODE_EXPRESSION) {
        // The conversion is applied before lowering, so that whatever calls it adds are lowered
        // together with the initial value. An initial value that is embedded code skips both
        // steps.
        if (auto c = conversionOf(t->semantic))
            t->init = conversions_.convert(*c, t->init, nullptr, symbol ? symbol->outputName : std::string(),
                                           originOf(*t->init));
        t->init = expression(t->init, node);
    }
    if (symbol) {
        symbol->type = types_.transform(symbol->type);
        // A declaration that wrote no type gets a tree for it now, made from the type after its
        // transformation.
        if (!t->varType && symbol->type) t->varType = typeTree(symbol->type, originOf(*t));
    }
    // The sizes of a declared array are code like any other (names of members, readers, operators): the
    // platform makes the array's creation of them.
    for (auto array = treeAs<ArrayTypeTree>(t->varType); array; array = treeAs<ArrayTypeTree>(array->elementType))
        if (array->size) array->size = expression(array->size, node);
    // Runs last, so the platform sees the lowered initial value, type and sizes.
    platform_->lowerVariable(t, node);
    return t;
}

// ---- statements

TreePtr TreeLower::visitBlock(const std::shared_ptr<BlockTree>& t, LowerNode& node) {
    // Each statement gets its own child node, so what is queued while lowering it ends up directly
    // before it and not before a neighbour: if lowering s queues x, the block reads x, s.
    rebuildBlock(*t, [&](const StmtPtr& s, std::vector<StmtPtr>& before) {
        LowerNode inner = child(node, t, true);
        StmtPtr result = statement(s, inner);
        // The list exists because child was asked for one above; without that argument this would
        // read an empty optional.
        before = std::move(*inner.statementPending);
        return result;
    });
    return t;
}

TreePtr TreeLower::visitExpressionStatement(const std::shared_ptr<ExpressionStatementTree>& t, LowerNode& node) {
    if (!t->expression) return t;
    bool saved = node.calleePosition;
    node.calleePosition = false;
    // Calls visitTree and not expression(), because the result need not be an expression: it can
    // be a block, embedded code, or null, which removes the statement.
    TreePtr result = visitTree(t->expression, node);
    node.calleePosition = saved;
    if (!result) return nullptr;
    // A swap lowers into a block of statements, which the enclosing block splices in.
    if (auto block = treeAs<BlockTree>(result)) return block;
    // Embedded code standing alone becomes a code statement with the same segments; multiLine is 1
    // for two or more segments and 0 otherwise.
    if (auto code = treeAs<CodeExpressionTree>(result)) {
        auto statement = placed<CodeStatementTree>(originOf(*t));
        statement->segments = code->segments;
        statement->multiLine = code->segments.size() > 1 ? 1 : 0;
        return statement;
    }
    detail::storeChild(t->expression, result);
    return t;
}

TreePtr TreeLower::visitForLoop(const std::shared_ptr<ForLoopTree>& t, LowerNode& node) {
    const Tree& first = t->variable ? static_cast<const Tree&>(*t->variable) : *t;
    // A loop that gives only its end starts at 0 and steps by 1. The literals are filled in before
    // the children are lowered, so later stages find both parts present.
    if (!t->from) t->from = maker_.makeLiteral(ConstValue::ofInt(0), originOf(first));
    if (!t->step) t->step = maker_.makeLiteral(ConstValue::ofInt(1), originOf(first));
    InLoop inLoop(loopDepth_);
    return transformChildren(t, node);
}

TreePtr TreeLower::visitWhileLoop(const std::shared_ptr<WhileLoopTree>& t, LowerNode& node) {
    InLoop inLoop(loopDepth_);
    return transformChildren(t, node);
}

// Builds a variable with a generated name, owned by the current method or, outside one, by the
// class. It is not placed anywhere: the caller has to put it into the tree, as visitExchange does
// at the head of its block.
std::shared_ptr<VariableTree> TreeLower::temporary(const TypePtr& type, const ExprPtr& init, LowerNode& node,
                                                   const Origin& at) {
    std::string name = mangler_->nextName();
    SymbolPtr owner = node.methodTree ? node.methodTree->symbol : SymbolPtr(currentClass(node));
    auto v = maker_.makeVariable(name, type, init, 0, owner, at);
    v->symbol->outputName = name;
    if (v->varType) markSynthetic(*v->varType);
    return v;
}

// Rewrites a for-each with a key and a value into one over entries. With variables k and v over m,
// the loop walks m with a temporary e, and its body starts with k = e's key and v = e's value. If
// any piece of this is not found, the loop keeps its form and only its children are lowered.
TreePtr TreeLower::visitForEach(const std::shared_ptr<ForEachTree>& t, LowerNode& node) {
    InLoop inLoop(loopDepth_);
    auto keyId = treeAs<IdentifierTree>(t->first), valueId = treeAs<IdentifierTree>(t->second);
    auto container = t->iterated ? classOf(t->iterated->type) : nullptr;
    auto getIterator = container && keyId && valueId ? findReader(container, names_->getIterator) : nullptr;
    auto iteratorType = getIterator ? typeAs<TemplateType>(getIterator->type) : nullptr;
    // The entry type is the sole type argument of the iterator's type; an iterator type with none
    // or several does not qualify.
    TypePtr entryType =
        iteratorType && iteratorType->typeArguments.size() == 1 ? iteratorType->typeArguments[0] : nullptr;
    auto entryClass = classOf(entryType);
    auto key = entryClass ? findReader(entryClass, names_->key) : nullptr;
    auto value = entryClass ? findReader(entryClass, names_->value) : nullptr;
    if (!key || !value) return transformChildren(t, node);

    // The source may never name these readers itself, and visitClass lowers only members marked
    // for output, so they are marked here.
    getIterator->forceOutput = key->forceOutput = value->forceOutput = true;
    // An entry class not lowered yet is marked for output, recorded as a dependency of the current
    // class and queued.
    if (entryClass->state <= STATE_TRACED) {
        entryClass->forceOutput = true;
        if (auto cls = currentClass(node)) cls->addDependency(entryClass);
        lowerLater(entryClass);
    }
    Origin at = originOf(*t);
    auto entry = temporary(entryType, nullptr, node, at);
    // The declaration reuses the written identifier and its symbol, so uses of the variable in the
    // body still refer to it.
    auto declare = [&](const std::shared_ptr<IdentifierTree>& id, const std::shared_ptr<MethodSymbol>& reader) {
        auto v = placed<VariableTree>(originOf(*id));
        v->name = id;
        v->symbol = id->symbol;
        if (id->symbol) v->varType = typeTree(id->symbol->type, originOf(*id));
        v->init = maker_.makeInvoke(maker_.makeIdentifier(entry->symbol, originOf(*id)), reader, {}, originOf(*id));
        v->init->type = id->type;
        return v;
    };
    // A loop without a body still needs a block to hold the two declarations.
    if (!t->body) t->body = placed<BlockTree>(at);
    auto& statements = t->body->statements;
    // Inserted before the body is lowered below, so that the two reader calls are lowered with it.
    // The key comes first, then the value.
    statements.insert(statements.begin(), {declare(keyId, key), declare(valueId, value)});
    t->first = maker_.makeIdentifier(entry->symbol, originOf(*keyId));
    // With no second variable left, the loop is an ordinary for-each over the entries.
    t->second = nullptr;
    t->iterated = expression(t->iterated, node);
    detail::storeChild(t->body, visitTree(t->body, node));
    return t;
}

TreePtr TreeLower::visitReturn(const std::shared_ptr<ReturnTree>& t, LowerNode& node) {
    if (t->expression) {
        if (auto c = conversionOf(t->semantic))
            t->expression = conversions_.convert(*c, t->expression, nullptr, "", originOf(*t));
        t->expression = expression(t->expression, node);
    }
    // Also runs for a return without a value, so the hook must expect a null expression.
    platform_->lowerReturn(t, node);
    return t;
}

// Finds the method that stores through an index, in the class of `array` or in a super class. Null
// means that the expression has no class or that no such method exists.
std::shared_ptr<MethodSymbol> TreeLower::indexWriterOf(const ExprPtr& array) const {
    auto cls = array ? classOf(array->type) : nullptr;
    if (!cls) return nullptr;
    return findInSuperClasses(cls, [&](const std::shared_ptr<ClassSymbol>& c) -> std::shared_ptr<MethodSymbol> {
        if (!c->members) return nullptr;
        return symbolAs<MethodSymbol>(c->members->firstByName(
            names_->opIndexAssign, [](const SymbolPtr& s) { return bool(symbolAs<MethodSymbol>(s)); }));
    });
}

TreePtr TreeLower::visitAssign(const std::shared_ptr<AssignTree>& t, LowerNode& node) {
    auto record = assignRecordOf(t->semantic);
    auto writer = record ? symbolAs<MethodSymbol>(record->writer) : nullptr;
    // An assignment that resolves to a method becomes a call: a.p = v calls the setter on a with
    // v, and a[i] = v calls the index writer on a with i and v. The value is converted first and
    // lowered second, as elsewhere.
    if (writer) {
        ExprPtr value = t->value;
        if (value) value = conversions_.convert(record->conversion, value, nullptr, "", originOf(*value));
        value = expression(value, node);
        Origin at = originOf(*t);
        std::shared_ptr<MethodInvokeTree> call;
        if (writer->methodKind == METHOD_SETTER) {
            auto select = treeAs<FieldAccessTree>(t->target);
            // A setter reached by its bare name has no qualifier to pass on.
            ExprPtr qualifier = select ? expression(select->target, node) : nullptr;
            call = maker_.makeInvoke(qualifier, writer, {value}, at);
        } else if (auto access = treeAs<ArrayAccessTree>(t->target)) {
            call = maker_.makeInvoke(expression(access->array, node), writer, {expression(access->index, node), value},
                                     at);
        }
        // The new call needs lowering of its own, since the writer may be embedded code or belong
        // to an alias class.
        if (call) return lowerCall(call, node);
    }
    t->target = expression(t->target, node);
    if (record && t->value)
        t->value = conversions_.convert(record->conversion, t->value, nullptr, "", originOf(*t->value));
    t->value = expression(t->value, node);
    platform_->lowerAssign(t, node);
    return t;
}

// With a = 1 and b = 2, the temporary takes 1, a takes 2 and b takes 1. If either side is missing,
// the tree is returned untouched.
TreePtr TreeLower::visitExchange(const std::shared_ptr<ExchangeTree>& t, LowerNode& node) {
    if (!t->left || !t->right) return t;
    Origin at = originOf(*t);
    TreeCopier<int> copier(true);
    // a ⇄ b: t = a; a = b; b = t. Each side is read once and written once, so each needs two trees.
    auto assign = [&](const ExprPtr& target, const ExprPtr& value) -> StmtPtr {
        ExprPtr result;
        auto access = treeAs<ArrayAccessTree>(target);
        // An access that goes through a method cannot stay a target, as lowering it would give a
        // call that reads. The store is therefore made as a call to the index writer.
        auto writer = access && access->accessMethod ? indexWriterOf(access->array) : nullptr;
        if (writer) {
            result = lowerCall(maker_.makeInvoke(expression(access->array, node), writer,
                                                 {expression(access->index, node), expression(value, node)}, at),
                               node);
        } else {
            auto a = maker_.makeAssign(target, value, at);
            detail::storeChild(result, visitAssign(a, node));
        }
        return maker_.makeExpressionStatement(result, at);
    };
    // The copy is lowered for reading while the original stays as the target of the later write:
    // lowering changes nodes in place, so one tree cannot serve both.
    auto saved = temporary(t->left->type, expression(copier.copy(t->left, 0), node), node, at);
    auto block = placed<BlockTree>(at);
    block->statements.push_back(saved);
    block->statements.push_back(assign(t->left, copier.copy(t->right, 0)));
    block->statements.push_back(assign(t->right, maker_.makeIdentifier(saved->symbol, at)));
    return block;
}

// ---- expressions

ExprPtr TreeLower::lowerCall(const std::shared_ptr<MethodInvokeTree>& call, LowerNode& node) {
    ExprPtr out;
    detail::storeChild(out, visitMethodInvoke(call, node));
    return out;
}

TreePtr TreeLower::visitArrayAccess(const std::shared_ptr<ArrayAccessTree>& t, LowerNode& node) {
    t->array = expression(t->array, node);
    t->index = expression(t->index, node);
    auto m = symbolAs<MethodSymbol>(t->accessMethod);
    // Without a method this is a plain array access. One bound to the index writer is the target
    // of a store, so turning it into a call here would be wrong.
    if (!m || m->name == names_->opIndexAssign) return t;
    auto call = maker_.makeInvoke(t->array, m, {t->index}, originOf(*t));
    call->type = t->type;
    return lowerCall(call, node);
}

TreePtr TreeLower::visitBinary(const std::shared_ptr<BinaryTree>& t, LowerNode& node) {
    t->left = expression(t->left, node);
    t->right = expression(t->right, node);
    // Only an operator resolved to a method becomes a call, on the left operand with the right one
    // as argument; built-in operators stay binary trees.
    auto op = methodRecordOf(t->semantic);
    if (!op) return t;
    auto call = maker_.makeInvoke(t->left, op, {t->right}, originOf(*t));
    call->type = t->type;
    return lowerCall(call, node);
}

TreePtr TreeLower::visitFieldAccess(const std::shared_ptr<FieldAccessTree>& t, LowerNode& node) {
    bool callee = node.calleePosition;
    t->target = expression(t->target, node);
    auto reader = symbolAs<MethodSymbol>(t->symbol);
    // In callee position the select already names what is being called, so it must stay a select;
    // elsewhere reading a getter becomes a call without arguments.
    if (callee || !reader || reader->methodKind != METHOD_GETTER) return t;
    auto call = maker_.makeInvoke(t->target, reader, {}, originOf(*t));
    call->type = t->type;
    return lowerCall(call, node);
}

TreePtr TreeLower::visitIdentifier(const std::shared_ptr<IdentifierTree>& t, LowerNode& node) {
    auto s = t->symbol;
    // Names without a symbol, classes and packages need no object in front of them.
    if (!s || s->getKind() == SymbolKind::CLASS || s->getKind() == SymbolKind::PACKAGE) return t;
    if (t->name == names_->thisName && aliasReceiver_) return maker_.makeIdentifier(aliasReceiver_, originOf(*t));
    if (t->name == names_->thisName || t->name == names_->superName) return t;  // already the object
    auto current = currentClass(node);
    auto owner = symbolAs<ClassSymbol>(s->getOwner());
    Origin at = originOf(*t);
    // A static member of another global class is written with that class in front, because its
    // bare name would not reach it from here.
    if (s->hasFlag(FLAG_STATIC) && owner && owner != current && owner->hasFlag(FLAG_GLOBAL_CLASS)) {
        auto select = maker_.makeMemberSelect(owner, s, at);
        select->type = t->type;
        return select;
    }
    // A member of the class or of one of its super classes: JavaScript reaches it only through `this`.
    bool ownMember =
        owner && current &&
        findInSuperClasses(current, [&](const std::shared_ptr<ClassSymbol>& c) -> std::shared_ptr<ClassSymbol> {
            return c == owner ? c : nullptr;
        });
    // Inside a method of an alias class the object is a parameter, on every platform.
    if (aliasReceiver_ && ownMember && !s->hasFlag(FLAG_STATIC)) {
        auto select = maker_.makeMemberSelect(currentObject(node, at), s, at);
        select->type = t->type;
        return select;
    }
    // Unlike the branch above, this one takes static members as well. It also covers names that
    // have no owner when no class is being lowered.
    if (options_->platform == TargetPlatform::HTML && (ownMember || (!s->getOwner() && !current))) {
        auto select = maker_.makeMemberSelect(currentObject(node, at), s, at);
        select->type = t->type;
        return select;
    }
    // Parameters and local variables end here: their owner is a method, so they count as nobody's
    // member and keep their bare name.
    return t;
}

TreePtr TreeLower::visitLiteral(const std::shared_ptr<LiteralTree>& t, LowerNode&) {
    if (!t->value.isText() || isLowered(*t)) return t;
    // The escaped text goes into a copy. visitMethodInvoke keeps the original arguments for
    // compile-time processing, which would see escaped text if the literal were changed in place.
    // The mark makes a second visit return the copy unchanged.
    auto escaped = std::make_shared<LiteralTree>(*t);
    escaped->value.text = escapeText(t->value.text);
    markLowered(*escaped);
    return escaped;
}

TreePtr TreeLower::visitTypeCast(const std::shared_ptr<TypeCastTree>& t, LowerNode& node) {
    t->expression = expression(t->expression, node);
    t->targetType = expression(t->targetType, node);
    return platform_->lowerTypeCast(t, node);
}

TreePtr TreeLower::visitNewClass(const std::shared_ptr<NewClassTree>& t, LowerNode& node) {
    for (auto& a : t->arguments) a = expression(a, node);
    platform_->lowerNewClass(t, node);
    return t;
}

TreePtr TreeLower::visitCodeRef(const std::shared_ptr<CodeRefTree>& t, LowerNode& node) {
    switch (t->refKind) {
        case 2:  // cls
        {
            // The class comes from the target's type or, failing that, from the symbol of an
            // identifier that names it. If neither gives one, the reference stays as it is.
            auto cls = t->target ? classOf(t->target->type) : nullptr;
            if (auto id = treeAs<IdentifierTree>(t->target); !cls && id) cls = symbolAs<ClassSymbol>(id->symbol);
            if (cls) return maker_.makeCodeText(cls->outputName, originOf(*t));
            break;
        }
        case 0:  // this: inside a method of an alias class, the parameter that receives the object
            if (aliasReceiver_) return maker_.makeIdentifier(aliasReceiver_, originOf(*t));
            break;
        case 5: return expression(t->target, node);  // expr
        case 6: {                                    // sys
            auto method = node.methodTree ? node.methodTree->symbol : nullptr;
            // Inside an embedded-code method the call sites resolve it, each for itself.
            if (method && method->hasFlag(FLAG_PLATFORM_CODE)) return t;
            return codeInline_.systemValue(t, t->source, t->start);
        }
        case 1:  // name
        case 3:  // mem
            // The names are members like any other: on the web they are reached through `this`.
            if (options_->platform == TargetPlatform::HTML) t->target = expression(t->target, node);
            break;
        default: break;
    }
    return t;
}

TreePtr TreeLower::visitMethodInvoke(const std::shared_ptr<MethodInvokeTree>& t, LowerNode& node) {
    // Calls rewritten for an alias class carry this mark. Without the check, a second visit would
    // add the receiver again and turn f(x, a) into f(x, x, a).
    if (isLowered(*t)) return t;
    t->callee = expression(t->callee, node, true);
    auto method = symbolAs<MethodSymbol>(t->method);
    conversions_.applyToInvocation(t);
    // Compile-time processing sees the values as written, before text literals are escaped.
    std::vector<ExprPtr> written = t->arguments;
    for (auto& a : t->arguments) a = expression(a, node);
    // The platform hook runs even when the method is unresolved; the steps after it need the
    // method's symbol.
    platform_->lowerMethodInvoke(t, node);
    if (!method) return t;

    std::shared_ptr<MethodInvokeTree> call = t;
    bool receiverFirst = false;
    auto owner = symbolAs<ClassSymbol>(method->getOwner());
    // A method of an alias class is called on the class with the object as first argument: x.f(a)
    // becomes a call of f on the owner with x and a. A static method takes this form only when it
    // carries the flag itself.
    if (owner && owner->hasFlag(FLAG_ALIAS_CLASS) &&
        (!method->hasFlag(FLAG_STATIC) || method->hasFlag(FLAG_ALIAS_CLASS))) {
        Origin at = originOf(*t);
        auto select = treeAs<FieldAccessTree>(t->callee);
        // A call by bare name has no select, so it is made on the object the calling code runs on.
        ExprPtr receiver = select ? select->target : currentObject(node, at);
        std::vector<ExprPtr> arguments{receiver};
        arguments.insert(arguments.end(), t->arguments.begin(), t->arguments.end());
        call = maker_.makeInvoke(maker_.makeIdentifier(owner, at), method, std::move(arguments), at);
        call->type = t->type;
        markLowered(*call);
        receiverFirst = true;
    }
    // Has to come before the inlining below, which may return code in place of the call.
    if (method->hasFlag(FLAG_COMPILE_TIME)) runCompileTimeProcessors(call, written, node);
    if (method->hasFlag(FLAG_PLATFORM_CODE)) {
        ExprPtr receiver;
        // The receiver for embedded code is the first argument if it was moved there, otherwise
        // the select's target or the current object. A static method has none, so null is passed.
        if (receiverFirst) receiver = call->arguments.front();
        else if (!method->hasFlag(FLAG_STATIC)) {
            auto select = treeAs<FieldAccessTree>(call->callee);
            receiver = select ? select->target : currentObject(node, originOf(*call));
        }
        // If nothing comes back from the inlining, the call itself is kept.
        if (auto code = codeInline_.inlineExpression(call, receiver, receiverFirst)) return code;
    }
    return call;
}

// Runs the processors of the method's annotations for one call site, with the arguments bound to
// parameter names as constants. A method whose declaration cannot be found is skipped.
void TreeLower::runCompileTimeProcessors(const std::shared_ptr<MethodInvokeTree>& call,
                                         const std::vector<ExprPtr>& arguments, LowerNode& node) {
    auto method = symbolAs<MethodSymbol>(call->method);
    auto declaration = std::dynamic_pointer_cast<MethodTree>(treeApi_->declarationOf(method));
    if (!declaration) return;
    AnnotationBindings bindings;
    for (size_t i = 0; i < method->parameters.size() && i < arguments.size(); ++i) {
        ConstValue value = conversions_.constantOf(arguments[i]);
        // One argument that is not constant ends the whole processing with an error naming its
        // parameter, before a processor has run. A null argument has no position, so the call's is
        // reported.
        if (value.isNone()) {
            const auto& at = arguments[i] ? static_cast<const Tree&>(*arguments[i]) : static_cast<const Tree&>(*call);
            reportAt(*messages_, sources_->uriOf(at.source), at.range(), kError, "lower.callsite.arg.resolve.failed",
                     {method->parameters[i]->nameText()});
            return;
        }
        bindings[method->parameters[i]->nameText()] = value.toString();
    }
    auto current = currentClass(node);
    for (const auto& annotation : declaration->annotations) {
        if (!annotation) continue;
        auto processor = annotations_->findProcessor(annotations_->annotationName(annotation->name));
        // Annotations without a registered processor are passed over, and the remaining ones still
        // run.
        if (!processor) continue;
        AnnotationArgumentMap map;
        map.annotation = annotation;
        annotations_->collector().collect(processor->phase(), *annotation, current, map, &bindings);
        std::vector<ConstValue> values;
        for (const auto& p : processor->parameters()) {
            const AnnotationArgument* a = map.find(p.name);
            // The values follow the order of the processor's parameters. One the annotation leaves
            // out gets an empty constant, which keeps the later values in their places.
            values.push_back(a ? a->constant : ConstValue{});
        }
        processor->processCallSite(declaration, values, context_, call, current);
    }
}

}  // namespace voxc
