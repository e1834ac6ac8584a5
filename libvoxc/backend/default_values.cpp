/*
 * Builds starting values as trees: the class behind a type selects a zero-like literal, and an
 * array gets a creation tree that takes its position and type from the variable.
 */
#include "backend/default_values.h"

#include "code/type.h"

namespace voxc {

ExprPtr basicDefaultLiteral(TreeMaker& maker, const SymbolTable& symbols, const TypePtr& type, const Origin& at) {
    auto cls = classOf(type);
    if (!cls) return nullptr;
    if (cls == symbols.textClass) return maker.makeLiteral(ConstValue::ofText(""), at);
    // A byte starts as an INT constant just like an int, so the literal's kind alone does not tell
    // the two apart.
    if (cls == symbols.intClass || cls == symbols.byteClass) return maker.makeLiteral(ConstValue::ofInt(0), at);
    if (cls == symbols.longClass) return maker.makeLiteral(ConstValue::ofLong(0), at);
    if (cls == symbols.floatClass) return maker.makeLiteral(ConstValue::ofFloat(0), at);
    if (cls == symbols.doubleClass) return maker.makeLiteral(ConstValue::ofDouble(0), at);
    if (cls == symbols.charClass) return maker.makeLiteral(ConstValue::ofChar(0), at);
    if (cls == symbols.boolClass) return maker.makeLiteral(false, at);
    return nullptr;
}

std::shared_ptr<NewClassTree> arrayCreation(const VariableTree& variable, ExprPtr arrayType) {
    auto create = std::make_shared<NewClassTree>();
    create->source = variable.source;
    create->start = variable.start;
    create->end = variable.end;
    create->classType = std::move(arrayType);
    // Without a symbol the creation stays untyped.
    create->type = variable.symbol ? variable.symbol->type : nullptr;
    return create;
}

}  // namespace voxc
