#include "platform/web/html_tree_lower.h"

#include "backend/basic_values.h"
#include "code/scope.h"
#include "code/super_chain.h"
#include "code/type.h"

namespace voxc {

bool derivesFrom(const std::shared_ptr<ClassSymbol>& cls, const std::shared_ptr<ClassSymbol>& base) {
    if (!cls || !base) return false;
    return findInSuperClasses(cls, [&](const std::shared_ptr<ClassSymbol>& c) -> std::shared_ptr<ClassSymbol> {
               return c == base ? c : nullptr;
           }) != nullptr;
}

namespace {
Origin originOf(const Tree& t) { return {t.source, t.range()}; }

std::shared_ptr<MethodSymbol> inheritedMethod(const std::shared_ptr<ClassSymbol>& cls, const NamePtr& name) {
    return findInSuperClasses(cls, [&](const std::shared_ptr<ClassSymbol>& c) -> std::shared_ptr<MethodSymbol> {
        if (!c->members) return nullptr;
        for (auto& s : c->members->symbolsByName(name))
            if (auto m = symbolAs<MethodSymbol>(s); m && m->methodKind == METHOD_COMMON) return m;
        return nullptr;
    });
}
}  // namespace

HtmlTreeLower::HtmlTreeLower(const ContextPtr& context)
    : names_(NameTable::instance(context)), symbols_(SymbolTable::instance(context)), maker_(context) {}

bool HtmlTreeLower::isComponentType(const TypePtr& type) const {
    auto visual = symbols_->platformClasses.count("可视化组件") ? symbols_->platformClasses.at("可视化组件") : nullptr;
    return typeAs<ClassType>(type) && derivesFrom(classOf(type), visual);
}

std::shared_ptr<MethodTree> HtmlTreeLower::createdMethod(const std::shared_ptr<ClassTree>& cls) {
    for (const auto& m : cls->members) {
        auto method = treeAs<MethodTree>(m);
        if (method && method->getKind() == TreeKind::METHOD && method->symbol && method->symbol->name == names_->created)
            return method;
    }
    auto symbol = symbolAs<ClassSymbol>(cls->symbol);
    auto made = maker_.makeMethod(names_->created->getString(), nullptr, {}, 0, symbol, originOf(*cls));
    // It overrides the library's created method, so it takes that method's name in the output.
    if (auto overridden = inheritedMethod(symbol, names_->created)) made->symbol->outputName = overridden->outputName;
    made->symbol->forceOutput = true;
    if (symbol->members) symbol->members->add(made->symbol);
    cls->members.push_back(made);
    return made;
}

void HtmlTreeLower::beforeClass(const std::shared_ptr<ClassTree>& cls) {
    auto symbol = symbolAs<ClassSymbol>(cls->symbol);
    auto slot = [&](const char* name) {
        auto it = symbols_->platformClasses.find(name);
        return it == symbols_->platformClasses.end() ? nullptr : it->second;
    };
    // The platform classes themselves are the library's bases, not pages or components of the program.
    auto kind = [&](const char* name) { return symbol != slot(name) && derivesFrom(symbol, slot(name)); };
    isPage_ = kind("网页");
    isContainer_ = kind("组件容器");
    isCustom_ = kind("自定义组件");
    if (!isPage_ && !isContainer_ && !isCustom_) return;
    auto created = createdMethod(cls);
    if (!created->body) created->body = std::make_shared<BlockTree>();
    auto subscribe = std::make_shared<SubscribeEventTree>();
    subscribe->source = cls->source;
    created->body->statements.push_back(maker_.makeExpressionStatement(subscribe, originOf(*cls)));
}

void HtmlTreeLower::afterClass(const std::shared_ptr<ClassTree>& cls) {
    if (!isPage_ && !isContainer_ && !isCustom_) return;
    auto symbol = symbolAs<ClassSymbol>(cls->symbol);
    Origin at = originOf(*cls);
    if ((isContainer_ || isCustom_) && cls->codeStatements.empty()) {
        auto created = createdMethod(cls);
        auto line = [&](int indent, std::vector<ExprPtr> parts) {
            auto segment = std::make_shared<CodeSegmentTree>();
            segment->source = cls->source;
            segment->indent = indent;
            segment->parts = std::move(parts);
            return segment;
        };
        auto call = std::make_shared<CodeRefTree>();
        call->refKind = 1;
        call->target = maker_.makeIdentifier(created->symbol, at);
        auto constructor = std::make_shared<CodeStatementTree>();
        constructor->source = cls->source;
        constructor->start = cls->start;
        // The created method is a method of the object: called bare it would be an unbound name.
        constructor->segments = {line(0, {maker_.makeCodeText("constructor() {", at)}),
                                 line(2, {maker_.makeCodeText("super();", at)}),
                                 line(2, {maker_.makeCodeText("this.", at), call, maker_.makeCodeText("();", at)}),
                                 line(0, {maker_.makeCodeText("}", at)})};
        cls->codeStatements.push_back(constructor);
    }

    auto onInit = maker_.makeMethod("onInit", nullptr, {}, 0, symbol, at);
    onInit->symbol->outputName = "onInit";
    onInit->symbol->forceOutput = true;
    for (const auto& m : cls->members) {
        auto v = treeAs<VariableTree>(m);
        if (!v || v->init || !v->symbol || !v->symbol->forceOutput || v->symbol->hasFlag(FLAG_STATIC)) continue;
        if (!isComponentType(v->symbol->type)) continue;
        auto target = maker_.makeMemberSelect(maker_.makeThis(symbol, at), v->symbol, at);
        auto create = maker_.makeNewClass(v->symbol->type, at);
        onInit->body->statements.push_back(maker_.makeExpressionStatement(maker_.makeAssign(target, create, at), at));
    }
    if (symbol->members) symbol->members->add(onInit->symbol);
    cls->members.push_back(onInit);
}

ExprPtr HtmlTreeLower::defaultValue(const std::shared_ptr<VariableTree>& variable) {
    auto symbol = variable->symbol;
    Origin at = originOf(*variable);
    TypePtr type = symbol->type;
    if (typeAs<ArrayType>(type)) {
        auto declared = treeAs<ArrayTypeTree>(variable->varType);
        if (!declared || !declared->size) return nullptr;
        auto create = std::make_shared<NewClassTree>();
        create->source = variable->source;
        create->start = variable->start;
        create->end = variable->end;
        create->classType = declared;
        create->type = type;
        return create;
    }
    auto cls = classOf(type);
    if (!cls) return nullptr;
    if (auto basic = basicDefaultValue(*symbols_, maker_, cls, at)) return basic;
    if (cls->hasFlag(FLAG_FORBID_NEW)) return nullptr;
    bool member = symbolAs<ClassSymbol>(symbol->getOwner()) != nullptr;
    if (member && isComponentType(type)) return nullptr;  // created by onInit
    return maker_.makeNewClass(type, at);
}

void HtmlTreeLower::lowerVariable(const std::shared_ptr<VariableTree>& variable, LowerNode&) {
    if (variable->init || variable->isParameter || !variable->symbol) return;
    if (variable->symbol->hasFlag(FLAG_NULLABLE_MARK) || (variable->modifiers & FLAG_NULLABLE_MARK)) return;
    if (variable->symbol->getKind() != SymbolKind::VAR) return;
    if (symbolAs<VarSymbol>(variable->symbol)->isParameter) return;
    variable->init = defaultValue(variable);
}

}  // namespace voxc
