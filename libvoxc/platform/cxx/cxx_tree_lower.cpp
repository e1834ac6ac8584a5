/*
 * Rewrites the tree so that the C++ printers meet explicit values. Where a basic value goes into a
 * variant place, `box` wraps it in an object of the matching wrapper class, and `lowerTypeCast`
 * makes the opposite direction ask for that same class. Initial values, arguments, assignments and
 * returns all pass through `fitArrayLiteral` and then `box`. Variables declared without a value
 * receive a default, and classes without a text method get one.
 */
#include "platform/cxx/cxx_tree_lower.h"

#include "backend/added_members.h"
#include "backend/default_values.h"
#include "code/type.h"
#include "util/options.h"

namespace voxc {

namespace {
Origin originOf(const Tree& t) { return {t.source, t.range()}; }
bool isVariant(const TypePtr& t) { return t && t->getKind() == TypeKind::VARIANT; }
}  // namespace

// Pairs the basic classes with their wrappers from the base package. A pair is stored when both
// classes exist; a basic class without a wrapper is left unboxed and its casts unchanged.
CxxTreeLower::CxxTreeLower(const ContextPtr& context)
    : names_(NameTable::instance(context)), symbols_(SymbolTable::instance(context)), maker_(context),
      debug_(Options::instance(context)->debug) {
    const std::pair<std::shared_ptr<ClassSymbol>, const char*> table[] = {
        {symbols_->textClass, "文本类"},        {symbols_->intClass, "整数类"},    {symbols_->longClass, "长整数类"},
        {symbols_->floatClass, "单精度小数类"}, {symbols_->doubleClass, "小数类"}, {symbols_->byteClass, "字节类"},
        {symbols_->charClass, "字符类"},        {symbols_->boolClass, "逻辑型类"}};
    for (const auto& [basic, wrapperName] : table)
        if (auto wrapper = symbols_->findClass(names_->basePackage, names_->intern(wrapperName)); basic && wrapper)
            wrappers_[basic] = wrapper;
}

// Adds a text method that returns the class's name: the source name in debug mode, the output name
// otherwise. An alias class is left alone.
void CxxTreeLower::afterClass(const std::shared_ptr<ClassTree>& cls) {
    auto symbol = symbolAs<ClassSymbol>(cls->symbol);
    if (!symbol || symbol->hasFlag(FLAG_ALIAS_CLASS) || !symbols_->textClass) return;
    // The search compares names alone and looks at the class's own members, so a method inherited
    // from a super class does not stop the addition.
    for (const auto& m : cls->members)
        if (auto method = std::dynamic_pointer_cast<MethodTree>(m);
            method && method->symbol && method->symbol->name == names_->toText)
            return;
    Origin at = originOf(*cls);
    auto toText = appendMethod(maker_, cls, names_->toText->getString(), symbols_->textClass->type, {}, "ToString");
    std::string name = debug_ ? symbol->nameText() : symbol->outputName;
    toText->body->statements.push_back(
        maker_.makeExpressionStatement(maker_.makeReturn(maker_.makeLiteral(ConstValue::ofText(name), at), at), at));
}

// The number 5 bound for a variant becomes a new `整数类` object with 5 as its argument. For a place
// of another type, or a value whose class has no wrapper, the same expression comes back. A value
// without a class finds nothing either, as the map holds no null key.
ExprPtr CxxTreeLower::box(const ExprPtr& value, const TypePtr& place) {
    if (!value || !isVariant(place)) return value;
    auto wrapper = wrappers_.find(classOf(value->type));
    if (wrapper == wrappers_.end()) return value;
    auto create = maker_.makeNewClass(wrapper->second->type, originOf(*value));
    create->arguments.push_back(value);
    return create;
}

// Gives an array literal the type of the place it goes to. The literal {1, 2} bound for an array
// of variants takes that array type, and its elements become two wrapper objects; nested literals
// are handled by recursion against the element type. For a place that is not an array nothing
// changes, which leaves the value to the `box` call that follows in the callers.
void CxxTreeLower::fitArrayLiteral(ExprPtr& value, const TypePtr& place) {
    auto array = typeAs<ArrayType>(place);
    if (!array) return;
    // A cast around a literal is dropped, since the literal takes its type from the place
    // directly.
    if (auto cast = treeAs<TypeCastTree>(value); cast && treeAs<NewArrayTree>(cast->expression))
        value = cast->expression;
    auto literal = treeAs<NewArrayTree>(value);
    if (!literal) return;
    literal->type = place;
    for (auto& element : literal->elements) {
        fitArrayLiteral(element, array->elementType);
        element = box(element, array->elementType);
    }
}

// A null answer leaves the variable without an initial value. That is the case for an array
// declared without a size, a type without a class, and a class that forbids creation.
ExprPtr CxxTreeLower::defaultValue(const VariableTree& variable) {
    TypePtr type = variable.symbol->type;
    Origin at = originOf(variable);
    if (auto array = typeAs<ArrayType>(type)) {
        auto declared = treeAs<ArrayTypeTree>(variable.varType);
        if (!declared || !declared->size) return nullptr;
        ExprPtr element = basicDefaultLiteral(maker_, *symbols_, array->elementType, at);
        // Element types without a basic literal are filled with the null name, built by hand with
        // the variable's position and the null type.
        if (!element) {
            auto none = std::make_shared<IdentifierTree>();
            none->source = variable.source;
            none->start = variable.start;
            none->end = variable.end;
            none->name = names_->nullName;
            none->type = symbols_->nullType();
            element = none;
        }
        auto create = arrayCreation(variable, declared);
        // An int array of size 3 is created with two arguments: the size expression 3 and the
        // default int literal that fills it.
        create->arguments = {declared->size, element};
        return create;
    }
    auto cls = classOf(type);
    if (!cls) return nullptr;
    // Basic types must be tried before the creation below, or an int would get a new object
    // instead of a literal.
    if (auto literal = basicDefaultLiteral(maker_, *symbols_, type, at)) return literal;
    if (cls->hasFlag(FLAG_FORBID_NEW)) return nullptr;
    return maker_.makeNewClass(type, at);
}

void CxxTreeLower::lowerVariable(const std::shared_ptr<VariableTree>& variable, LowerNode&) {
    auto symbol = variable->symbol;
    if (!symbol) return;
    if (variable->init) {
        fitArrayLiteral(variable->init, symbol->type);
        variable->init = box(variable->init, symbol->type);
        return;
    }
    // Parameters are excluded because their values come from the caller.
    if (variable->isParameter || symbol->getKind() != SymbolKind::VAR || symbolAs<VarSymbol>(symbol)->isParameter)
        return;
    // A variable marked nullable may stay empty, so no object is made for it. The mark is accepted
    // from the symbol or from the declaration's modifiers.
    if (symbol->hasFlag(FLAG_NULLABLE_MARK) || (variable->modifiers & FLAG_NULLABLE_MARK)) return;
    variable->init = defaultValue(*variable);
}

void CxxTreeLower::lowerMethodInvoke(const std::shared_ptr<MethodInvokeTree>& invoke, LowerNode&) {
    auto method = symbolAs<MethodSymbol>(invoke->method);
    if (!method) return;
    // The shorter list sets the limit; arguments beyond the declared parameters have no type to be
    // fitted to and stay as written.
    for (size_t i = 0; i < invoke->arguments.size() && i < method->parameters.size(); ++i) {
        fitArrayLiteral(invoke->arguments[i], method->parameters[i]->type);
        invoke->arguments[i] = box(invoke->arguments[i], method->parameters[i]->type);
    }
}

void CxxTreeLower::lowerAssign(const std::shared_ptr<AssignTree>& assign, LowerNode&) {
    if (!assign->target) return;
    fitArrayLiteral(assign->value, assign->target->type);
    assign->value = box(assign->value, assign->target->type);
}

// `box` puts a wrapper object into a variant, so a cast from a variant to int has to name `整数类`.
// The target tree and the cast's own type are changed together to keep them in agreement.
ExprPtr CxxTreeLower::lowerTypeCast(const std::shared_ptr<TypeCastTree>& cast, LowerNode&) {
    if (!cast->expression || !isVariant(cast->expression->type)) return cast;
    TypePtr target = cast->type ? cast->type : (cast->targetType ? cast->targetType->type : nullptr);
    auto wrapper = wrappers_.find(classOf(target));
    if (wrapper == wrappers_.end()) return cast;
    cast->targetType = maker_.makeType(wrapper->second->type, originOf(*cast));
    cast->type = wrapper->second->type;
    return cast;
}

// The place is the method's declared result type, so a return of 5 from a method with a variant
// result is boxed like an assignment.
void CxxTreeLower::lowerReturn(const std::shared_ptr<ReturnTree>& ret, LowerNode& node) {
    if (!ret->expression || !node.methodTree || !node.methodTree->symbol) return;
    fitArrayLiteral(ret->expression, node.methodTree->symbol->type);
    ret->expression = box(ret->expression, node.methodTree->symbol->type);
}

}  // namespace voxc
