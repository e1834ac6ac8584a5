// GCC 12 follows the copier's child walk of every tree kind into each copied step and warns about
// member offsets of kinds that walk never reaches for the tree at hand.
#pragma GCC diagnostic ignored "-Warray-bounds"
#include "backend/async_method_lower.h"

#include "attr/attributor.h"
#include "backend/loop_direction.h"
#include "backend/member_lookup.h"
#include "code/type.h"

namespace voxc {
namespace {

// Trees made during lowering take the place of the source tree they stand for, so a jump or a case
// keeps a position in the user's code.
Origin originOf(const Tree& t) { return {t.source, t.range()}; }

// A missing type counts as void, so an awaited call without a type gets no value field.
bool isVoid(const TypePtr& t) { return !t || t->getKind() == TypeKind::VOID; }

}  // namespace

// Only symbols registered in `localFields` are rewritten, each to a member of the body method's
// context parameter. Other names, and identifiers without a symbol, come back unchanged. The
// select takes over the identifier's type, since callers such as `visitForEach` and `visitAwait`
// read the type of the lowered expression.
TreePtr EventLocalVarRefLower::visitIdentifier(const std::shared_ptr<IdentifierTree>& t, AsyncMethodParams& p) {
    auto it = t->symbol ? p.localFields.find(t->symbol) : p.localFields.end();
    if (it == p.localFields.end()) return t;
    auto select = maker_.makeMemberSelect(maker_.makeIdentifier(p.context, originOf(*t)), it->second, originOf(*t));
    select->type = t->type;
    return select;
}

AsyncMethodLower::AsyncMethodLower(const ContextPtr& context)
    : trees_(TreeTable::instance(context)), names_(NameTable::instance(context)),
      symbols_(SymbolTable::instance(context)), mangler_(NameMangler::instance(context)), maker_(context),
      events_(context), codeInline_(context), context_(context) {}

// ---- segments

bool AsyncMethodLower::isOpen(const AsyncMethodParams& p, int32_t segment) const {
    // A segment gets its map entry with its first statement or when it is closed, so a number
    // without an entry is a segment nothing was written to yet, which counts as open.
    auto it = p.segments.find(segment);
    return it == p.segments.end() || it->second.open;
}

// A null statement is ignored, and one for a closed segment is dropped without notice: that is how
// code after a break, continue or return disappears.
void AsyncMethodLower::append(AsyncMethodParams& p, const StmtPtr& s) {
    if (!s) return;
    auto [it, made] = p.segments.try_emplace(p.currentSegment);
    // The kind is fixed when the entry is made; a later change of `currentKind` does not reach a
    // segment that already has statements.
    if (made) it->second.kind = p.currentKind;
    if (it->second.open) it->second.statements.push_back(s);
}

// Numbering relies on `currentSegment` being the highest number given out so far, so that adding
// one yields a free number. With a closed current segment nothing can continue, so no new one is
// started and later appends stay dropped.
void AsyncMethodLower::startSegment(AsyncMethodParams& p, int32_t kind, const Origin& at) {
    if (!isOpen(p, p.currentSegment)) return;
    int32_t next = p.currentSegment + 1;
    // Written before `currentSegment` moves, as the jump belongs to the segment being left: from
    // segment 1 it adds the jump to 2 into case 1.
    append(p, jump(p, next, at));
    p.currentSegment = next;
    p.currentKind = kind;
}

// Writes to a segment other than the current one. Junctions and loop exits are filled this way,
// after the segments that jump to them have been lowered.
void AsyncMethodLower::put(AsyncMethodParams& p, int32_t segment, const StmtPtr& s) {
    auto [it, made] = p.segments.try_emplace(segment);
    if (made) it->second.kind = SEGMENT_CONTINUED;
    if (it->second.open) it->second.statements.push_back(s);
}

// Makes the entry even when the segment is still empty; without one, `isOpen` would take the
// segment for open and the code after the jump would be added.
void AsyncMethodLower::close(AsyncMethodParams& p) {
    auto [it, made] = p.segments.try_emplace(p.currentSegment);
    if (made) it->second.kind = p.currentKind;
    it->second.open = false;
}

StmtPtr AsyncMethodLower::jump(const AsyncMethodParams& p, int32_t segment, const Origin& at) {
    // The body method is static exactly when the asynchronous method is, so the call goes through
    // the class or through `this`.
    ExprPtr target =
        p.isStatic ? ExprPtr(maker_.makeIdentifier(p.ownerClass, at)) : ExprPtr(maker_.makeThis(p.ownerClass, at));
    // The order of the arguments is number, then context. `lowerMethod` relies on it when it
    // replaces argument 1 in the call that starts the chain.
    auto call = maker_.makeInvoke(
        target, p.bodyMethod,
        {maker_.makeLiteral(ConstValue::ofInt(segment), at), maker_.makeIdentifier(p.context, at)}, at);
    return maker_.makeExpressionStatement(call, at);
}

std::shared_ptr<BlockTree> AsyncMethodLower::jumpBlock(const AsyncMethodParams& p, int32_t segment, const Origin& at) {
    auto block = placed<BlockTree>(at);
    block->statements.push_back(jump(p, segment, at));
    return block;
}

// Visits that write their own segments answer null; a statement that is answered still has to be
// appended here. Appending after the visit matters: an await inside the statement moves the
// current segment on, and the rest of the statement must land in the segment where the awaited
// value is known.
void AsyncMethodLower::lowerStatements(const StmtPtr& body, AsyncMethodParams& p) {
    if (!body) return;
    if (auto block = treeAs<BlockTree>(body)) {
        for (const auto& s : block->statements) {
            TreePtr result = s ? visitTree(s, p) : nullptr;
            if (auto statement = std::dynamic_pointer_cast<StatementTree>(result)) append(p, statement);
        }
        return;
    }
    // A body that is no block, such as an if standing as the else part of another, is lowered as a
    // single statement.
    if (auto statement = std::dynamic_pointer_cast<StatementTree>(visitTree(body, p))) append(p, statement);
}

// ---- the context object

ExprPtr AsyncMethodLower::expression(const ExprPtr& e, AsyncMethodParams& p) {
    // Lowering an expression may append statements and move the current segment, so callers must
    // read `currentSegment` after this call, not before it. A null expression stays null.
    ExprPtr out;
    if (e) detail::storeChild(out, visitTree(e, p));
    return out;
}

std::shared_ptr<VarSymbol> AsyncMethodLower::addField(AsyncMethodParams& p, const std::string& name,
                                                      const TypePtr& type, const Origin& at, ExprPtr init) {
    auto cls = symbolAs<ClassSymbol>(p.contextClass->symbol);
    auto field = maker_.makeVariable(name, type, std::move(init), 0, cls, at);
    auto symbol = symbolAs<VarSymbol>(field->symbol);
    symbol->forceOutput = true;
    symbol->state = STATE_LOWERED;
    // Two locals of one name (in blocks one after the other, or one shadowing a parameter) are two fields.
    std::string base = symbol->outputName;
    // Each try starts again from the base name: a second local `a` becomes `a_2` and a third
    // `a_3`, not `a_2_3`.
    for (int n = 2;; ++n) {
        bool taken = false;
        for (const auto& other : cls->members->symbols()) taken = taken || other->outputName == symbol->outputName;
        if (!taken) break;
        symbol->outputName = base + "_" + std::to_string(n);
    }
    // Entered in the scope only once its name is settled. If it were there already, the loop above
    // would match the field against itself and never end.
    cls->members->add(symbol);
    p.contextClass->members.push_back(field);
    return symbol;
}

// From here on each identifier with this symbol is rewritten to the field, so the move has to come
// before the code that reads the local is lowered.
std::shared_ptr<VarSymbol> AsyncMethodLower::moveToContext(AsyncMethodParams& p, const SymbolPtr& local,
                                                           const Origin& at) {
    auto field = addField(p, local->nameText(), local->type, at);
    p.localFields[local] = field;
    return field;
}

// Builds a new select on each call, so the places that use a field do not share one tree node.
ExprPtr AsyncMethodLower::fieldOf(const AsyncMethodParams& p, const std::shared_ptr<VarSymbol>& field,
                                  const Origin& at) {
    auto select = maker_.makeMemberSelect(maker_.makeIdentifier(p.context, at), field, at);
    select->type = field->type;
    return select;
}

StmtPtr AsyncMethodLower::assign(const ExprPtr& target, const ExprPtr& value, const Origin& at) {
    return maker_.makeExpressionStatement(maker_.makeAssign(target, value, at), at);
}

// ---- visits

TreePtr AsyncMethodLower::visitBlock(const std::shared_ptr<BlockTree>& t, AsyncMethodParams& p) {
    // A nested block is flattened into the current segment. The null answer keeps the caller from
    // appending the block a second time.
    lowerStatements(t, p);
    return nullptr;
}

// The declaration itself vanishes: a local `a` with the start value 5 leaves a field `a` and the
// statement `上下文.a = 5`. Without a start value only the field is left.
TreePtr AsyncMethodLower::visitVariable(const std::shared_ptr<VariableTree>& t, AsyncMethodParams& p) {
    if (!t->symbol) return nullptr;
    // The start value is lowered first, so an await in it has moved to its last segment before the
    // assignment is appended.
    ExprPtr init = t->isParameter ? nullptr : expression(t->init, p);
    auto field = moveToContext(p, t->symbol, originOf(*t));
    if (init) append(p, assign(fieldOf(p, field, originOf(*t)), init, originOf(*t)));
    return nullptr;
}

// A handler runs apart from the chain, so its body must not be cut into segments. The other
// transformer only redirects moved locals and leaves its returns and loops as they are.
TreePtr AsyncMethodLower::visitEvent(const std::shared_ptr<EventTree>& t, AsyncMethodParams& p) {
    return events_.visitTree(t, p);
}

TreePtr AsyncMethodLower::visitIdentifier(const std::shared_ptr<IdentifierTree>& t, AsyncMethodParams& p) {
    return events_.visitIdentifier(t, p);
}

TreePtr AsyncMethodLower::visitExpressionStatement(const std::shared_ptr<ExpressionStatementTree>& t,
                                                   AsyncMethodParams& p) {
    // An await that is the whole statement has no reader for its value. `visitAwait` then makes no
    // field, appends the call itself and answers null, which makes this statement vanish. An await
    // deeper in the expression keeps `valueUsed` true and leaves a field read in its place.
    if (!t->expression) return nullptr;
    bool await = t->expression->getKind() == TreeKind::AWAIT;
    if (await) p.valueUsed = false;
    ExprPtr result = expression(t->expression, p);
    p.valueUsed = true;
    if (!result) return nullptr;
    t->expression = result;
    return t;
}

// With segment 1 current, `x = await f()` gives: case 1 ends in a jump to 2, case 2 runs `上下文.v =
// f()` and jumps to 3, and case 3 holds `x = 上下文.v`, where `v` stands for a generated name.
TreePtr AsyncMethodLower::visitAwait(const std::shared_ptr<AwaitTree>& t, AsyncMethodParams& p) {
    Origin at = originOf(*t);
    bool used = p.valueUsed;
    p.valueUsed = true;  // an await inside the awaited call's arguments gives a value
    ExprPtr awaited = expression(t->expression, p);
    p.valueUsed = used;
    // Started only after the call's own parts are lowered: an await among its arguments takes its
    // segments first, and the outer call follows with its value.
    startSegment(p, SEGMENT_AWAITED, at);
    ExprPtr result;
    // The value crosses into another call of the body method, so it has to rest in a context
    // field. An unused or void result needs none.
    if (used && awaited && !isVoid(awaited->type)) {
        auto value = addField(p, mangler_->nextName(), awaited->type, at);
        append(p, assign(fieldOf(p, value, at), awaited, at));
        result = fieldOf(p, value, at);
    } else if (awaited) {
        append(p, maker_.makeExpressionStatement(awaited, at));
    }
    int32_t next = p.currentSegment + 1;
    append(p, jump(p, next, at));
    p.currentSegment = next;
    p.currentKind = SEGMENT_CONTINUED;
    return result;
}

std::shared_ptr<BlockTree> AsyncMethodLower::branch(const StmtPtr& body, int32_t segment, int32_t junction,
                                                    const Origin& at, AsyncMethodParams& p) {
    // Lowering may end in a later segment than it began in. If the body starts in 3 and an await
    // carries it to 5, the jump to the junction goes into 5, while the answered block still jumps
    // into 3.
    p.currentSegment = segment;
    p.currentKind = SEGMENT_CONTINUED;
    lowerStatements(body, p);
    if (isOpen(p, p.currentSegment)) append(p, jump(p, junction, at));
    return jumpBlock(p, segment, at);
}

// An if with an else in segment 1 takes junction 2, then part 3, else part 4 and continuation 5,
// when neither part needs more segments. Case 1 keeps the test with jumps to 3 and 4, both of
// these jump to 2, and 2 jumps to 5.
TreePtr AsyncMethodLower::visitIf(const std::shared_ptr<IfTree>& t, AsyncMethodParams& p) {
    Origin at = originOf(*t);
    t->condition = expression(t->condition, p);
    // Taken after the condition: an await in it moves the current segment on.
    int32_t current = p.currentSegment, junction = current + 1;
    // Appended before the parts are lowered, as that moves the current segment. The segment holds
    // the same node, so the blocks set below still reach it.
    append(p, t);
    t->thenBlock = branch(t->thenBlock, current + 2, junction, at, p);
    // Without an else part the false case must jump too, or the chain would end there.
    t->elsePart = t->elsePart ? branch(t->elsePart, p.currentSegment + 1, junction, at, p) : jumpBlock(p, junction, at);
    p.currentSegment += 1;
    p.currentKind = SEGMENT_CONTINUED;
    // The number of the continuation depends on how many segments the parts took, so the parts
    // jump to the junction and the junction is filled last.
    put(p, junction, jump(p, p.currentSegment, at));
    return nullptr;
}

// Numbered like an if: with two cases and a default from segment 1, the junction is 2, the bodies
// start at 3, 4 and 5, and the code after the switch continues in 6, as long as no body needs
// further segments.
TreePtr AsyncMethodLower::visitSwitch(const std::shared_ptr<SwitchTree>& t, AsyncMethodParams& p) {
    Origin at = originOf(*t);
    t->selector = expression(t->selector, p);
    int32_t current = p.currentSegment, junction = current + 1;
    append(p, t);
    // Reserves the junction's number, so the first body starts one above it.
    p.currentSegment = junction;
    // The copy holds pointers to the same cases, so new bodies reach the tree, while the default
    // can join the list without entering `t->cases`.
    std::vector<std::shared_ptr<CaseTree>> cases = t->cases;
    if (t->defaultCase) cases.push_back(t->defaultCase);  // lowered last, like the cases before it
    for (auto& c : cases) {
        if (!c) continue;
        for (auto& condition : c->conditions) condition = expression(condition, p);
        c->body = branch(c->body, p.currentSegment + 1, junction, at, p);
    }
    // A value that matches no case has to go on after the switch, so a default that jumps to the
    // junction is added.
    if (!t->defaultCase) {
        t->defaultCase = placed<CaseTree>(at);
        t->defaultCase->body = jumpBlock(p, junction, at);
    }
    p.currentSegment += 1;
    p.currentKind = SEGMENT_CONTINUED;
    put(p, junction, jump(p, p.currentSegment, at));
    return nullptr;
}

// A loop reached from segment 1 without an await has head 2, exit 3, body 4 and continuation 5:
// case 2 tests and jumps to 4 or 3, case 4 ends in a jump to 2, and case 3 jumps to 5.
void AsyncMethodLower::lowerLoop(LoopParts parts, const std::shared_ptr<BlockTree>& body, const Origin& at,
                                 AsyncMethodParams& p) {
    // The head needs a segment of its own, since the jump back would otherwise repeat the
    // statements before the loop.
    startSegment(p, SEGMENT_CONTINUED, at);
    int32_t head = p.currentSegment;
    // Called only now, so that an await in the condition lies between the head and the test and is
    // repeated by the jump to the head.
    ExprPtr condition = parts.condition();
    // The segment where the condition's value is known: the head, or the last one of an await in it.
    int32_t test = p.currentSegment, exit = test + 1, first = test + 2;
    auto branch = placed<IfTree>(at);
    branch->condition = condition;
    branch->thenBlock = jumpBlock(p, first, at);
    branch->elsePart = jumpBlock(p, exit, at);
    append(p, branch);
    p.loopStack.push_back({head, exit, parts.steps});
    p.currentSegment = first;
    p.currentKind = SEGMENT_CONTINUED;
    for (const auto& s : parts.fetch) append(p, s);
    lowerStatements(body, p);
    TreeCopier<int> copier(true);
    // The steps are copied because each continue in the body places them too, and the segments
    // must not share nodes.
    for (const auto& s : parts.steps) append(p, copier.copy(s, 0));
    append(p, jump(p, head, at));
    p.loopStack.pop_back();
    p.currentSegment += 1;
    p.currentKind = SEGMENT_CONTINUED;
    put(p, exit, jump(p, p.currentSegment, at));
}

TreePtr AsyncMethodLower::visitWhileLoop(const std::shared_ptr<WhileLoopTree>& t, AsyncMethodParams& p) {
    LoopParts parts;
    // The references captured here stay valid, as `lowerLoop` calls the condition before it
    // returns.
    parts.condition = [&] { return expression(t->condition, p); };
    lowerLoop(std::move(parts), t->body, originOf(*t), p);
    return nullptr;
}

TreePtr AsyncMethodLower::visitForLoop(const std::shared_ptr<ForLoopTree>& t, AsyncMethodParams& p) {
    Origin at = originOf(*t);
    auto attributor = context_->lookup<Attributor>();
    // Worked out from the loop as written, before its parts are lowered.
    bool down = countsDown(*t, attributor.get());
    auto own = treeAs<IdentifierTree>(t->variable);
    // A variable the loop declares has no field yet. One declared outside the loop was moved by
    // its own declaration or is no local, and must not get a second field.
    if (own && own->symbol && (!attributor || attributor->declaresOwnVariable(t.get())))
        moveToContext(p, own->symbol, originOf(*own));
    ExprPtr counter = expression(t->variable, p);
    ExprPtr from = expression(t->from, p);
    // Lowered ahead of the loop, so an await in the step runs once and its field is read on each
    // round. The end value is lowered inside the condition, so an await there runs on each round.
    ExprPtr step = expression(t->step, p);
    if (!counter) return nullptr;
    TreeCopier<int> copier(true);
    auto again = [&](const ExprPtr& e) { return copier.copy(e, 0); };
    // The counter starts at the start value and moves by the step; counting down (a negative step) it
    // runs while it is above the end, as the loop printed outside asynchronous methods does.
    startSegment(p, SEGMENT_CONTINUED, at);
    append(p, assign(again(counter), from, at));
    auto boolType = symbols_->boolClass ? symbols_->boolClass->type : TypePtr(symbols_->voidType());
    LoopParts parts;
    parts.condition = [&]() -> ExprPtr {
        auto test = placed<BinaryTree>(at);
        // The end is not reached in either direction: from 0 to 3 by 1 the body sees 0, 1, 2, and
        // from 3 to 0 by -1 it sees 3, 2, 1.
        test->op = int32_t(down ? TokenKind::GT : TokenKind::LT);
        test->left = again(counter);
        test->right = expression(t->to, p);
        test->type = boolType;
        return test;
    };
    auto next = placed<BinaryTree>(at);
    // Addition serves both directions, as a step that counts down is itself negative.
    next->op = int32_t(TokenKind::PLUS);
    next->left = again(counter);
    next->right = step;
    next->type = counter->type;
    parts.steps.push_back(assign(again(counter), next, at));
    lowerLoop(std::move(parts), t->body, at, p);
    return nullptr;
}

TreePtr AsyncMethodLower::visitForEach(const std::shared_ptr<ForEachTree>& t, AsyncMethodParams& p) {
    Origin at = originOf(*t);
    auto variable = treeAs<IdentifierTree>(t->first);
    ExprPtr source = expression(t->iterated, p);
    if (!variable || !variable->symbol || !source) return nullptr;
    auto element = moveToContext(p, variable->symbol, originOf(*variable));
    LoopParts parts;
    if (auto array = typeAs<ArrayType>(source->type)) {
        // The array is read once, as a loop outside asynchronous methods reads it.
        auto items = addField(p, mangler_->nextName(), source->type, at);
        auto index = addField(p, mangler_->nextName(), symbols_->intClass ? symbols_->intClass->type : nullptr, at);
        startSegment(p, SEGMENT_CONTINUED, at);
        append(p, assign(fieldOf(p, items, at), source, at));
        append(p, assign(fieldOf(p, index, at), maker_.makeLiteral(ConstValue::ofInt(0), at), at));
        // `items` and `index` are captured by value because they go out of scope with this block,
        // while the condition is called later, in `lowerLoop`.
        parts.condition = [&, items, index]() -> ExprPtr {
            auto length = placed<FieldAccessTree>(at);
            length->target = fieldOf(p, items, at);
            length->member = placed<IdentifierTree>(at);
            length->member->name = names_->length;
            length->type = index->type;
            auto test = placed<BinaryTree>(at);
            test->op = int32_t(TokenKind::LT);
            test->left = fieldOf(p, index, at);
            test->right = length;
            test->type = symbols_->boolClass ? symbols_->boolClass->type : nullptr;
            return test;
        };
        auto read = placed<ArrayAccessTree>(at);
        read->array = fieldOf(p, items, at);
        read->index = fieldOf(p, index, at);
        read->type = array->elementType;
        // The element is read at the start of the body, after the test, so the index is below the
        // length when it is used.
        parts.fetch.push_back(assign(fieldOf(p, element, at), read, at));
        auto next = placed<BinaryTree>(at);
        next->op = int32_t(TokenKind::PLUS);
        next->left = fieldOf(p, index, at);
        next->right = maker_.makeLiteral(ConstValue::ofInt(1), at);
        next->type = index->type;
        // The index advances as a step, so a continue advances it too.
        parts.steps.push_back(assign(fieldOf(p, index, at), next, at));
    } else {
        auto methods = findIteratorMethods(classOf(source->type), *names_);
        if (!methods) return nullptr;
        auto getIterator = methods.getIterator, hasNext = methods.hasNext, next = methods.next;
        // These calls are made here and not written by the user, so the methods and the iterator's
        // class have to be marked for output explicitly.
        for (const auto& m : {getIterator, hasNext, next}) m->forceOutput = true;
        if (auto iteratorClass = classOf(getIterator->type)) {
            iteratorClass->forceOutput = true;
            p.ownerClass->addDependency(iteratorClass);
            p.hooks->lowerClass(iteratorClass);
        }
        auto iterator = addField(p, mangler_->nextName(), getIterator->type, at);
        auto call = [&](const ExprPtr& target, const std::shared_ptr<MethodSymbol>& m, const TypePtr& type) {
            auto invoke = maker_.makeInvoke(target, m, {}, at);
            invoke->type = type;
            return p.hooks->lowerExpression(invoke);
        };
        startSegment(p, SEGMENT_CONTINUED, at);
        // The iterator is fetched once, ahead of the head, and kept in the context, since each
        // round runs in other calls.
        append(p, assign(fieldOf(p, iterator, at), call(source, getIterator, getIterator->type), at));
        auto boolType = symbols_->boolClass ? symbols_->boolClass->type : nullptr;
        // Captured by value for the same reason as in the array form. `call` itself refers only to
        // things that live as long as this visit.
        parts.condition = [&, iterator, hasNext, boolType, call] {
            return call(fieldOf(p, iterator, at), hasNext, boolType);
        };
        // Fetching the next element also advances the iterator, so this form has no steps and a
        // continue just jumps to the head.
        parts.fetch.push_back(assign(fieldOf(p, element, at), call(fieldOf(p, iterator, at), next, element->type), at));
    }
    lowerLoop(std::move(parts), t->body, at, p);
    return nullptr;
}

TreePtr AsyncMethodLower::visitBreak(const std::shared_ptr<BreakTree>& t, AsyncMethodParams& p) {
    // Only loops are on the stack, so a break inside a switch case leaves the innermost loop
    // around the switch. With no loop around it the statement is kept as it is.
    if (p.loopStack.empty()) return t;
    append(p, jump(p, p.loopStack.back().exit, originOf(*t)));
    close(p);
    return nullptr;
}

TreePtr AsyncMethodLower::visitContinue(const std::shared_ptr<ContinueTree>& t, AsyncMethodParams& p) {
    if (p.loopStack.empty()) return t;
    const AsyncLoop& loop = p.loopStack.back();
    TreeCopier<int> copier(true);
    // Without the steps a continue would test the same counter or index again and the loop would
    // not advance.
    for (const auto& s : loop.steps) append(p, copier.copy(s, 0));
    append(p, jump(p, loop.head, originOf(*t)));
    close(p);
    return nullptr;
}

TreePtr AsyncMethodLower::visitReturn(const std::shared_ptr<ReturnTree>& t, AsyncMethodParams& p) {
    // The state switch has no case 0 and no default, so this call runs no segment and nothing
    // follows it.
    append(p, jump(p, 0, originOf(*t)));
    close(p);
    return nullptr;
}

TreePtr AsyncMethodLower::visitCodeRef(const std::shared_ptr<CodeRefTree>& t, AsyncMethodParams& p) {
    // Only a reference by plain name can turn from a local into a member; for the other kinds it
    // is enough to rewrite the children.
    if (t->refKind != CodeRefKind::NAME) return transformChildren(t, p);
    t->target = expression(t->target, p);
    if (treeAs<FieldAccessTree>(t->target))
        t->refKind = CodeRefKind::MEM;  // a moved local is now a member of the context
    return t;
}

// ---- the method's parts

std::shared_ptr<ClassTree> AsyncMethodLower::makeContextClass(const std::shared_ptr<ClassTree>& cls,
                                                              const MethodSymbol& method, const Origin& at) {
    auto owner = symbolAs<ClassSymbol>(cls->symbol);
    auto package = owner->getOwner();
    std::string prefix = package && !package->nameText().empty() ? package->nameText() + "." : std::string();
    std::string name = owner->nameText() + "_" + method.nameText() + "_异步上下文";
    // Overloads of one name each get a context class of their own.
    std::string unique = name;
    // Both tables are searched because context classes made here are entered in the tree table. A
    // second overload of `m` in class `C` finds the first one's `C_m_异步上下文` there and takes
    // `C_m_异步上下文_2`.
    for (int n = 2; symbols_->findClassByFullName(prefix + unique) || trees_->findClass(prefix + unique); ++n)
        unique = name + "_" + std::to_string(n);

    // This class comes from no source declaration, so its names, type, scope and `this` variable
    // are set by hand.
    auto symbol = std::make_shared<ClassSymbol>();
    symbol->name = names_->intern(unique);
    symbol->fullName = names_->intern(prefix + unique);
    symbol->owner = package;
    symbol->origin = {at.source, at.range};
    symbol->type = std::make_shared<ClassType>(symbol);
    symbol->members->setOwner(symbol);
    symbol->state = STATE_COMPLETED;
    symbol->forceOutput = true;
    auto self = std::make_shared<VarSymbol>();
    self->name = names_->thisName;
    self->type = symbol->type;
    self->owner = symbol;
    self->state = STATE_COMPLETED;
    symbol->thisVariable = self;
    symbol->outputName = mangler_->mangle(symbol);

    auto tree = placed<ClassTree>(at);
    tree->name = maker_.makeIdentifier(symbol, at);
    tree->symbol = symbol;
    // The context class is filed under the same unit as its owner, or under none when the owner
    // has no entry.
    const auto* entry = trees_->findClass(owner->fullName ? owner->fullName->getString() : std::string());
    trees_->putClass(symbol->fullName->getString(), tree, entry ? entry->unit : nullptr);
    owner->addDependency(symbol);
    return tree;
}

// The choice depends only on the kind and the method's settings, not on `opening`, so the two ends
// of a segment go to the same target.
StmtPtr AsyncMethodLower::submission(const AsyncMethodParams& p, int32_t kind, bool opening, const Origin& at) {
    std::shared_ptr<MethodSymbol> method;
    ExprPtr receiver;
    if (kind == SEGMENT_CONTINUED) {
        method = opening ? symbols_->submitMain : symbols_->endSubmitMain;
    } else if (p.separateThread && p.scheduler) {
        method = opening ? symbols_->submitScheduler : symbols_->endSubmitScheduler;
        receiver = fieldOf(p, p.scheduler, at);
    } else {
        method = opening ? symbols_->submitGlobal : symbols_->endSubmitGlobal;
    }
    // When the symbol table has no such method, the segment's statements stand without that part
    // of the wrapping.
    if (!method) return nullptr;
    auto call = maker_.makeInvoke(receiver, method, {}, at);
    return codeInline_.inlineStatement(call, receiver, false);
}

std::shared_ptr<SwitchTree> AsyncMethodLower::stateSwitch(const AsyncMethodParams& p, const Origin& at) {
    auto select = placed<SwitchTree>(at);
    select->selector = maker_.makeIdentifier(p.state, at);
    // The map is ordered, so the cases come out by rising number, whatever order the segments were
    // filled in.
    for (const auto& [number, segment] : p.segments) {
        auto c = placed<CaseTree>(at);
        c->conditions.push_back(maker_.makeLiteral(ConstValue::ofInt(number), at));
        c->body = placed<BlockTree>(at);
        auto& body = c->body->statements;
        // The opening and closing code enclose the segment's statements, including its final jump,
        // so the next segment is requested from inside the submitted code.
        if (auto open = submission(p, segment.kind, true, at)) body.push_back(open);
        body.insert(body.end(), segment.statements.begin(), segment.statements.end());
        if (auto end = submission(p, segment.kind, false, at)) body.push_back(end);
        select->cases.push_back(c);
    }
    return select;
}

AsyncMethodLower::Lowered AsyncMethodLower::lowerMethod(const std::shared_ptr<ClassTree>& cls,
                                                        const std::shared_ptr<MethodTree>& method,
                                                        const AsyncLoweringHooks& hooks) {
    auto owner = symbolAs<ClassSymbol>(cls->symbol);
    auto symbol = symbolAs<MethodSymbol>(method->symbol);
    // An empty result means nothing was changed: this check comes before any class, field or
    // method is made.
    if (!owner || !symbol || !method->body) return {};
    Origin at = originOf(*method);
    AsyncMethodParams p;
    p.ownerClass = owner;
    p.isStatic = symbol->hasFlag(FLAG_STATIC);
    p.hooks = &hooks;
    p.contextClass = makeContextClass(cls, *symbol, at);
    auto contextSymbol = symbolAs<ClassSymbol>(p.contextClass->symbol);

    auto scheduler = symbols_->asyncSchedulerClass;
    p.separateThread = symbol->hasProperty(names_->ownThread);
    if (scheduler) {
        // The scheduler's submissions are inlined into this class's code, which may name the class.
        scheduler->forceOutput = true;
        owner->addDependency(scheduler);
        hooks.lowerClass(scheduler);
        if (p.separateThread && symbols_->createSingleThreadScheduler) {
            auto create =
                maker_.makeInvoke(maker_.makeIdentifier(scheduler, at), symbols_->createSingleThreadScheduler, {}, at);
            create->type = scheduler->type;
            // The scheduler is created by the field's initial value, so each context object, and
            // with it each call of the method, has its own.
            p.scheduler = addField(p, mangler_->nextName(), scheduler->type, at, hooks.lowerExpression(create));
            contextSymbol->addDependency(scheduler);
        }
    }

    auto intType = symbols_->intClass ? symbols_->intClass->type : nullptr;
    auto stateParameter = maker_.makeVariable("状态", intType, nullptr, 0, nullptr, at);
    auto contextParameter = maker_.makeVariable("上下文", contextSymbol->type, nullptr, 0, nullptr, at);
    auto body = maker_.makeMethod(symbol->nameText() + "_异步", nullptr, {stateParameter, contextParameter},
                                  symbol->flags & FLAG_STATIC, owner, at);
    // The symbols of the body method and its two parameters must be set before the body is
    // lowered, as jumps and field reads are built from them.
    p.bodyMethod = symbolAs<MethodSymbol>(body->symbol);
    p.bodyMethod->forceOutput = true;
    p.bodyMethod->state = STATE_LOWERED;
    for (const auto& parameter : p.bodyMethod->parameters) parameter->forceOutput = true;
    owner->members->add(p.bodyMethod);
    p.state = symbolAs<VarSymbol>(stateParameter->symbol);
    p.context = symbolAs<VarSymbol>(contextParameter->symbol);

    // Done before the body is lowered, so that parameters named in it are found in `localFields`.
    for (const auto& parameter : method->parameters)
        if (parameter && parameter->symbol) moveToContext(p, parameter->symbol, originOf(*parameter));
    lowerStatements(method->body, p);
    // Built last, since junctions and exits are filled only while the body is being lowered.
    body->body->statements.push_back(stateSwitch(p, at));

    // The method itself only starts the chain: a fresh context holding the arguments, then segment 1.
    auto start = placed<BlockTree>(originOf(*method->body));
    auto local = maker_.makeVariable(mangler_->nextName(), contextSymbol->type,
                                     maker_.makeNewClass(contextSymbol->type, at), 0, symbol, at);
    local->symbol->outputName = local->name->name->getString();
    start->statements.push_back(local);
    for (const auto& parameter : method->parameters) {
        if (!parameter || !parameter->symbol) continue;
        // The arguments are copied through identifiers made directly, not through the visitor, so
        // the right side still names the real parameter and the left side its field.
        auto field = p.localFields[parameter->symbol];
        auto target = maker_.makeMemberSelect(maker_.makeIdentifier(local->symbol, at), field, at);
        start->statements.push_back(assign(target, maker_.makeIdentifier(parameter->symbol, at), at));
    }
    // `jump` passes the body method's context parameter, which does not exist in this method, so
    // the argument is replaced with the new local.
    auto begin = std::static_pointer_cast<ExpressionStatementTree>(jump(p, 1, at));
    std::static_pointer_cast<MethodInvokeTree>(begin->expression)->arguments[1] =
        maker_.makeIdentifier(local->symbol, at);
    start->statements.push_back(begin);
    // The old body can be replaced now, as its statements already live in the segments.
    method->body = start;
    contextSymbol->state = STATE_LOWERED;
    return {body, p.contextClass};
}

}  // namespace voxc
