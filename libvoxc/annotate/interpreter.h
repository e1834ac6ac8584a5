#pragma once
// What the constant interpreters share: the evaluation context, and the expression evaluator that
// annotation processing asks for "编译条件" conditions.
#include <memory>
#include <unordered_map>

#include "code/const_value.h"
#include "tree/tree.h"
#include "util/name.h"

namespace voxc {

struct InterpreterContext {
    // Set when a statement cannot be evaluated: the walk stops and the call has no value.
    bool aborted = false;
    // Set when a return was evaluated; `result` then holds its value.
    bool returned = false;
    ConstValue result;
    // The subject of the switch statement being evaluated.
    ConstValue switchValue;
    // Variables and parameters bound so far.
    std::unordered_map<NamePtr, ConstValue, NameHash> variables;

    bool isBound(const NamePtr& name) const { return variables.count(name) != 0; }
    void bind(const NamePtr& name, ConstValue value) { variables[name] = std::move(value); }
};

class ConstExpressionEvaluator {
public:
    virtual ~ConstExpressionEvaluator() = default;
    // The expression's value, or none when it is not constant.
    virtual ConstValue evaluate(const TreePtr& expression, InterpreterContext& context) = 0;
};

}  // namespace voxc
