/*
 * Turns a declaration tree into the ElementInfo record that describes it. buildElement picks a
 * builder by the kind of tree; the builders let baseElement fill the common fields and then set
 * the detail, from the symbol where there is one and otherwise from the tree. A tree without a
 * symbol therefore still yields an element, only without tags and with whatever detail the tree
 * itself can give.
 */
#include "ide/element_builders.h"

#include "code/type.h"
#include "code/type_relations.h"
#include "ide/signature_text.h"

namespace voxc {
namespace {

// Returns a reference, so the empty result has to be a static string that outlives the call.
const std::string& textOf(const NamePtr& name) {
    static const std::string none;
    return name ? name->getString() : none;
}

Range nameRange(const AnnotatedTree& tree) { return tree.name ? tree.name->range() : tree.range(); }

ElementInfo baseElement(const AnnotatedTree& tree, ElementKind kind, const SymbolPtr& symbol) {
    ElementInfo info;
    info.kind = kind;
    info.tags = elementTagsOf(symbol);
    info.name = declaredName(tree);
    info.range = tree.range();
    info.identifierRange = nameRange(tree);
    return info;
}

// "名称: 类型" of a parameter tree, from its symbol once entered.
std::string parameterText(const VariableTree& p) {
    TypePtr type = p.symbol ? p.symbol->type : p.type;
    return declaredName(p) + ": " + typeName(type);
}

// A null parameter adds no text but keeps its separator, so the positions of the others stay
// visible.
std::string parameterList(const MethodTree& tree) {
    std::string out = "(";
    for (size_t i = 0; i < tree.parameters.size(); ++i) {
        if (i) out += ", ";
        if (tree.parameters[i]) out += parameterText(*tree.parameters[i]);
    }
    return out + ")";
}

}  // namespace

std::vector<ElementTag> elementTagsOf(const SymbolPtr& symbol) {
    std::vector<ElementTag> tags;
    if (!symbol) return tags;
    if (symbol->hasFlag(FLAG_STATIC)) tags.push_back(ElementTag::STATIC);
    if (symbol->hasFlag(FLAG_DEPRECATED)) tags.push_back(ElementTag::DEPRECATED);
    return tags;
}

ElementKind methodElementKind(int32_t methodKind) {
    switch (methodKind) {
        case METHOD_GETTER: return ElementKind::GETTER;
        case METHOD_SETTER: return ElementKind::SETTER;
        case METHOD_EVENT_DECL: return ElementKind::EVENT_DECLARE;
        default: return ElementKind::COMMON_METHOD;
    }
}

std::string declaredName(const AnnotatedTree& tree) { return tree.name ? textOf(tree.name->name) : std::string(); }

// An identifier gives its own name, a field access only its last member, so a target a.b gives
// "b:". The anonymous form ends without a colon, which KeywordSearchVisitor::visitEvent uses to
// tell the two apart.
std::string eventNamePrefix(const EventTree& event) {
    NamePtr target;
    if (auto id = treeAs<IdentifierTree>(event.target)) target = id->name;
    else if (auto fa = treeAs<FieldAccessTree>(event.target); fa && fa->member) target = fa->member->name;
    return target ? target->getString() + ":" : std::string("<匿名>");
}

ElementInfo classElement(const ClassTree& tree) {
    ElementInfo info = baseElement(tree, ElementKind::CLASS, tree.symbol);
    if (tree.symbol)
        if (auto package = symbolAs<PackageSymbol>(tree.symbol->getOwner())) info.detail = package->nameText();
    return info;
}

ElementInfo variableElement(const VariableTree& tree) {
    ElementInfo info = baseElement(tree, ElementKind::VARIABLE, tree.symbol);
    info.detail = parameterText(tree);
    return info;
}

ElementInfo methodElement(const MethodTree& tree) {
    auto method = symbolAs<MethodSymbol>(tree.symbol);
    // The symbol's method kind wins over the tree's, which serves only when no method symbol is
    // attached.
    ElementInfo info = baseElement(tree, methodElementKind(method ? method->methodKind : tree.methodKind), tree.symbol);
    if (method) {
        info.detail = methodSignature(*method, true);
    } else {
        // A missing or void return type adds nothing after the closing parenthesis.
        info.detail = info.name + parameterList(tree);
        TypePtr returned = tree.returnType ? tree.returnType->type : nullptr;
        if (returned && returned->getKind() != TypeKind::VOID) info.detail += ": " + typeName(returned);
    }
    return info;
}

ElementInfo eventElement(const EventTree& tree) {
    ElementInfo info = baseElement(tree, ElementKind::EVENT, tree.symbol);
    // The name must be rewritten before the detail is built from it: target 按钮1 and event 被单击 give
    // "按钮1:被单击" and "按钮1:被单击()". The identifier range still covers the event's own name alone.
    info.name = eventNamePrefix(tree) + info.name;
    info.detail = info.name + parameterList(tree);
    return info;
}

std::optional<ElementInfo> buildElement(const TreePtr& tree) {
    if (auto c = treeAs<ClassTree>(tree)) return classElement(*c);
    if (auto v = treeAs<VariableTree>(tree)) return variableElement(*v);
    // An EventTree can also be passed as a MethodTree (see parameterList), so this order relies on
    // treeAs going by the tree's kind.
    if (auto m = treeAs<MethodTree>(tree)) return methodElement(*m);
    if (auto e = treeAs<EventTree>(tree)) return eventElement(*e);
    return std::nullopt;
}

}  // namespace voxc
