#pragma once
// A value output rule turns a constant of a class that names the rule ("值输出规则") into the target's
// own expression, and writes the rule's resource files at output time. Strategies register rules in the
// annotation manager under their names.
#include <memory>
#include <string>

#include "code/const_value.h"
#include "code/symbol.h"
#include "tree/tree.h"
#include "util/context.h"
#include "util/position.h"
#include "util/source.h"

namespace voxc {

// Where the constant being converted stands.
struct ValueRuleContext {
    SourcePtr source;
    ContextPtr context;
    std::shared_ptr<ClassSymbol> annotatedClass;  // the class that named the rule
    std::string outputName;                       // of the variable being initialised; empty when none
    Range range;                                  // of the constant expression
};

class ValueOutputRule {
public:
    virtual ~ValueOutputRule() = default;
    // The expression that replaces the constant.
    virtual ExprPtr convertValue(const ConstValue& value, const ValueRuleContext& where) = 0;
    virtual void emitResources(const ContextPtr&) {}
};

}  // namespace voxc
