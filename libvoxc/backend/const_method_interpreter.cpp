#include "backend/const_method_interpreter.h"

#include "annotate/const_folding.h"
#include "attr/attributor.h"
#include "backend/loop_direction.h"

namespace voxc {

namespace {
// Parsed bodies are bounded in depth already; this only guards hand-made trees.
constexpr int kMaxWalkDepth = 1000;
}  // namespace

ConstMethodInterpreter::ConstMethodInterpreter(std::shared_ptr<TreeApi> api, std::shared_ptr<NameTable> names,
                                               std::shared_ptr<const Attributor> attributor)
    : api_(std::move(api)), expressions_(std::move(names)), attributor_(std::move(attributor)) {}

ConstValue ConstMethodInterpreter::evaluateCall(const std::shared_ptr<MethodInvokeTree>& call) {
    if (!call || !call->method || !api_) return {};
    auto method = treeAs<MethodTree>(api_->declarationOf(call->method));
    if (!method || !method->body || method->parameters.size() != call->arguments.size()) return {};
    InterpreterContext context;
    for (size_t i = 0; i < call->arguments.size(); ++i) {
        ConstValue value = expressions_.evaluate(call->arguments[i], context);
        if (value.isNone()) return {};
        auto& parameter = method->parameters[i];
        if (!parameter || !parameter->name) return {};
        context.bind(parameter->name->name, std::move(value));
    }
    steps_ = 0;
    visitTree(method, context);
    if (context.aborted || !context.returned) return {};
    return context.result;
}

bool ConstMethodInterpreter::step(InterpreterContext& c) {
    if (++steps_ > kStepBudget) c.aborted = true;
    return !c.aborted;
}

void ConstMethodInterpreter::visitTree(const TreePtr& tree, InterpreterContext& c) {
    if (!tree || ended(c) || !step(c)) return;
    if (depth_ >= kMaxWalkDepth) {
        c.aborted = true;
        return;
    }
    ++depth_;
    dispatch(tree, c);
    --depth_;
}

void ConstMethodInterpreter::visitMethod(const std::shared_ptr<MethodTree>& t, InterpreterContext& c) {
    visitTree(t->body, c);
}

void ConstMethodInterpreter::visitVariable(const std::shared_ptr<VariableTree>& t, InterpreterContext& c) {
    ConstValue value = t->init ? expressions_.evaluate(t->init, c) : ConstValue();
    if (value.isNone() || !t->name) {
        c.aborted = true;
        return;
    }
    c.bind(t->name->name, std::move(value));
}

void ConstMethodInterpreter::visitBlock(const std::shared_ptr<BlockTree>& t, InterpreterContext& c) {
    for (auto& statement : t->statements) {
        if (ended(c)) return;
        visitTree(statement, c);
    }
}

bool ConstMethodInterpreter::isLocalTarget(const ExprPtr& target, const InterpreterContext& c) const {
    auto id = treeAs<IdentifierTree>(target);
    if (!id || !c.isBound(id->name)) return false;
    // A bound name may still denote a field once the local that bound it has gone out of scope.
    auto owner = id->symbol ? id->symbol->getOwner() : nullptr;
    return !owner || !symbolAs<ClassSymbol>(owner);
}

void ConstMethodInterpreter::visitExpressionStatement(const std::shared_ptr<ExpressionStatementTree>& t,
                                                      InterpreterContext& c) {
    // Only a local assignment and a return are free of effects; anything else (a call that may print,
    // an assignment to a field, 退出循环 or 跳过循环 whose jump the walk cannot follow) gives no value.
    if (auto assign = treeAs<AssignTree>(t->expression)) {
        if (!isLocalTarget(assign->target, c) || expressions_.evaluate(assign, c).isNone()) c.aborted = true;
        return;
    }
    if (auto ret = treeAs<ReturnTree>(t->expression)) {
        if (expressions_.evaluate(ret, c).isNone()) c.aborted = true;
        return;
    }
    c.aborted = true;
}

void ConstMethodInterpreter::visitIf(const std::shared_ptr<IfTree>& t, InterpreterContext& c) {
    ConstValue condition = expressions_.evaluate(t->condition, c);
    if (!condition.isBool()) {
        c.aborted = true;
        return;
    }
    visitTree(condition.asBool() ? StmtPtr(t->thenBlock) : t->elsePart, c);
}

void ConstMethodInterpreter::visitSwitch(const std::shared_ptr<SwitchTree>& t, InterpreterContext& c) {
    c.switchValue = expressions_.evaluate(t->selector, c);
    if (c.switchValue.isNone()) {
        c.aborted = true;
        return;
    }
    ConstValue subject = c.switchValue;
    for (auto& kase : t->cases) {
        if (!kase || !step(c)) continue;
        for (auto& label : kase->conditions) {
            ConstValue value = expressions_.evaluate(label, c);
            if (value.isNone()) {
                c.aborted = true;
                return;
            }
            if (constantsEqual(value, subject).value_or(false)) {
                visitTree(kase->body, c);
                return;
            }
        }
    }
    if (t->defaultCase) visitTree(t->defaultCase->body, c);
}

void ConstMethodInterpreter::visitForLoop(const std::shared_ptr<ForLoopTree>& t, InterpreterContext& c) {
    auto variable = treeAs<IdentifierTree>(t->variable);
    ConstValue from = expressions_.evaluate(t->from, c), to = expressions_.evaluate(t->to, c);
    ConstValue by = t->step ? expressions_.evaluate(t->step, c) : ConstValue::ofInt(1);
    if (!variable || !from.isInt() || !to.isInt() || !by.isInt()) {
        c.aborted = true;
        return;
    }
    // The loop runs as the generated code runs it: while the counter is below the end, or above it for a
    // loop that counts down; a step that goes the other way never reaches the end.
    bool down = countsDown(*t, attributor_.get());
    int64_t i = from.integer, end = to.integer, stride = by.integer;
    auto running = [&] { return down ? i > end : i < end; };
    if (running() && (down ? stride >= 0 : stride <= 0)) {
        c.aborted = true;
        return;
    }
    for (; running(); i = int32_t(uint32_t(i) + uint32_t(stride))) {
        c.bind(variable->name, ConstValue::ofInt(int32_t(i)));
        visitTree(t->body, c);
        if (ended(c) || !step(c)) return;
    }
    // The counter keeps the value for which the test failed, for a variable declared before the loop.
    c.bind(variable->name, ConstValue::ofInt(int32_t(i)));
}

void ConstMethodInterpreter::visitWhileLoop(const std::shared_ptr<WhileLoopTree>& t, InterpreterContext& c) {
    while (!ended(c)) {
        ConstValue condition = expressions_.evaluate(t->condition, c);
        if (!condition.isBool()) {
            c.aborted = true;
            return;
        }
        if (!condition.asBool() || !step(c)) return;
        visitTree(t->body, c);
    }
}

}  // namespace voxc
