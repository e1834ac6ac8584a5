/*
 * Rewrites pages, containers and custom components so that their objects set themselves up at run
 * time. beforeClass classifies the class in three flags and adds the event subscription to its
 * created method; afterClass reads those flags, adds a constructor where one is needed and fills
 * onInit. lowerVariable gives other variables their start value and leaves component members empty
 * for onInit.
 */
#include "platform/web/html_tree_lower.h"

#include "backend/added_members.h"
#include "backend/default_values.h"
#include "code/scope.h"
#include "code/super_chain.h"
#include "code/type.h"

namespace voxc {

namespace {
Origin originOf(const Tree& t) { return {t.source, t.range()}; }
}  // namespace

HtmlTreeLower::HtmlTreeLower(const ContextPtr& context)
    : names_(NameTable::instance(context)), symbols_(SymbolTable::instance(context)), maker_(context) {}

bool HtmlTreeLower::isComponentType(const TypePtr& type) const {
    // The lookup tests for the key first because at() throws on a missing one; a class that was
    // not entered gives a null base.
    auto visual = symbols_->platformClasses.count("可视化组件") ? symbols_->platformClasses.at("可视化组件") : nullptr;
    return typeAs<ClassType>(type) && classExtends(classOf(type), visual);
}

void HtmlTreeLower::beforeClass(const std::shared_ptr<ClassTree>& cls) {
    auto symbol = symbolAs<ClassSymbol>(cls->symbol);
    auto slot = [&](const char* name) {
        auto it = symbols_->platformClasses.find(name);
        return it == symbols_->platformClasses.end() ? nullptr : it->second;
    };
    // The platform classes themselves are the library's bases, not pages or components of the program.
    auto kind = [&](const char* name) { return symbol != slot(name) && classExtends(symbol, slot(name)); };
    // The flags describe the class last passed here and stay set until the next call, so
    // afterClass must follow for the same class.
    isPage_ = kind("网页");
    isContainer_ = kind("组件容器");
    isCustom_ = kind("自定义组件");
    if (!isPage_ && !isContainer_ && !isCustom_) return;
    auto created = ownCreatedMethod(maker_, *names_, cls);
    // A created method may come without a body; it needs a block before a statement can be added.
    if (!created->body) created->body = std::make_shared<BlockTree>();
    auto subscribe = std::make_shared<SubscribeEventTree>();
    subscribe->source = cls->source;
    // Appended last, so the subscription follows the statements the body already holds at this
    // point.
    created->body->statements.push_back(maker_.makeExpressionStatement(subscribe, originOf(*cls)));
}

void HtmlTreeLower::afterClass(const std::shared_ptr<ClassTree>& cls) {
    if (!isPage_ && !isContainer_ && !isCustom_) return;
    auto symbol = symbolAs<ClassSymbol>(cls->symbol);
    Origin at = originOf(*cls);
    // Pages get no constructor here, and a class that already has code statements keeps them as
    // its only ones. The text built is "constructor() { super(); this.created(); }", with the real
    // method in place of "created"; super() comes first because JavaScript forbids "this" before
    // it in a derived class.
    if ((isContainer_ || isCustom_) && cls->codeStatements.empty()) {
        auto created = ownCreatedMethod(maker_, *names_, cls);
        auto call = std::make_shared<CodeRefTree>();
        call->refKind = CodeRefKind::NAME;
        call->target = maker_.makeIdentifier(created->symbol, at);
        // The created method is a method of the object: called bare it would be an unbound name.
        auto constructor =
            classCode(*cls, {{0, {maker_.makeCodeText("constructor() {", at)}},
                             {2, {maker_.makeCodeText("super();", at)}},
                             {2, {maker_.makeCodeText("this.", at), call, maker_.makeCodeText("();", at)}},
                             {0, {maker_.makeCodeText("}", at)}}});
        cls->codeStatements.push_back(constructor);
    }

    // The method is added even when no member qualifies, and then has no creations in its body.
    auto onInit = appendMethod(maker_, cls, "onInit", nullptr, {}, "onInit");
    for (const auto& m : cls->members) {
        auto v = treeAs<VariableTree>(m);
        // Members with a value of their own, static ones and those not marked for output are
        // passed over. For the rest, in member order, a component member "a" of type A becomes the
        // assignment of a new A to this.a.
        if (!v || v->init || !v->symbol || !v->symbol->forceOutput || v->symbol->hasFlag(FLAG_STATIC)) continue;
        if (!isComponentType(v->symbol->type)) continue;
        auto target = maker_.makeMemberSelect(maker_.makeThis(symbol, at), v->symbol, at);
        auto create = maker_.makeNewClass(v->symbol->type, at);
        onInit->body->statements.push_back(maker_.makeExpressionStatement(maker_.makeAssign(target, create, at), at));
    }
}

ExprPtr HtmlTreeLower::defaultValue(const std::shared_ptr<VariableTree>& variable) {
    auto symbol = variable->symbol;
    Origin at = originOf(*variable);
    TypePtr type = symbol->type;
    if (typeAs<ArrayType>(type)) {
        auto declared = treeAs<ArrayTypeTree>(variable->varType);
        // An array declared without a size stays without a value; only a written size leads to a
        // creation.
        if (!declared || !declared->size) return nullptr;
        return arrayCreation(*variable, declared);
    }
    auto cls = classOf(type);
    if (!cls) return nullptr;
    // Basic types are answered before the flag test below, so they get their literal even if their
    // class forbids creation.
    if (auto literal = basicDefaultLiteral(maker_, *symbols_, type, at)) return literal;
    if (cls->hasFlag(FLAG_FORBID_NEW)) return nullptr;
    // Only a variable owned directly by a class counts as a member; a local component variable is
    // created where it is declared.
    bool member = symbolAs<ClassSymbol>(symbol->getOwner()) != nullptr;
    if (member && isComponentType(type)) return nullptr;  // created by onInit
    return maker_.makeNewClass(type, at);
}

void HtmlTreeLower::lowerVariable(const std::shared_ptr<VariableTree>& variable, LowerNode&) {
    if (variable->init || variable->isParameter || !variable->symbol) return;
    // The nullable mark may sit on the symbol or on the tree's modifiers; either one leaves the
    // variable without a value.
    if (variable->symbol->hasFlag(FLAG_NULLABLE_MARK) || (variable->modifiers & FLAG_NULLABLE_MARK)) return;
    // This kind test must come before the cast on the next line, whose result is used without a
    // null check.
    if (variable->symbol->getKind() != SymbolKind::VAR) return;
    if (symbolAs<VarSymbol>(variable->symbol)->isParameter) return;
    variable->init = defaultValue(variable);
}

}  // namespace voxc
