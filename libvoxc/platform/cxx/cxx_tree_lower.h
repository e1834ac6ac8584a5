#pragma once
// The C++ target's part in lowering. Basic values stored into a variant are boxed into objects of their
// wrapper classes of "岚枢.基本" (整数 → 整数类 …), and a cast from a variant to a basic type reads it back
// through the wrapper; every class without a "到文本" gets one ("ToString") that answers its name;
// variables without initial value start with the value the language promises.
#include <map>
#include <memory>

#include "code/symbol_table.h"
#include "enter/platform_hooks.h"
#include "tree/tree_maker.h"
#include "util/context.h"
#include "util/name_table.h"

namespace voxc {

class CxxTreeLower : public PlatformLower {
public:
    explicit CxxTreeLower(const ContextPtr& context);

    void afterClass(const std::shared_ptr<ClassTree>& cls) override;
    void lowerVariable(const std::shared_ptr<VariableTree>& variable, LowerNode& node) override;
    void lowerMethodInvoke(const std::shared_ptr<MethodInvokeTree>& invoke, LowerNode& node) override;
    void lowerAssign(const std::shared_ptr<AssignTree>& assign, LowerNode& node) override;
    ExprPtr lowerTypeCast(const std::shared_ptr<TypeCastTree>& cast, LowerNode& node) override;
    void lowerReturn(const std::shared_ptr<ReturnTree>& ret, LowerNode& node) override;

private:
    // `value` as it is stored into a place of type `place`: a basic value going into a variant becomes the
    // creation of its wrapper object; any other value stays as it is.
    ExprPtr box(const ExprPtr& value, const TypePtr& place);
    // An array literal takes the type of the array it is stored into (rather than being cast to it: one
    // array type is no other in C++), its elements boxed as that type says.
    void fitArrayLiteral(ExprPtr& value, const TypePtr& place);
    ExprPtr defaultValue(const VariableTree& variable);

    std::shared_ptr<NameTable> names_;
    std::shared_ptr<SymbolTable> symbols_;
    TreeMaker maker_;
    bool debug_;
    std::map<std::shared_ptr<ClassSymbol>, std::shared_ptr<ClassSymbol>> wrappers_;  // basic class → wrapper
};

}  // namespace voxc
