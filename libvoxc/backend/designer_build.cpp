/*
 * Overrides output names for the classes below one library base class. These are found by walking
 * their super chain; each then gets its own and its package's plain name before its members are
 * visited. Names already set are overwritten here, so name mangling has to come first.
 */
#include "backend/designer_build.h"

#include "code/super_chain.h"
#include "code/symbol_table.h"
#include "util/name_table.h"

namespace voxc {

namespace {

// The walk starts at the super class and the base is ruled out up front, so the base itself is
// left as it was.
bool derivesFrom(const std::shared_ptr<ClassSymbol>& cls, const std::shared_ptr<ClassSymbol>& base) {
    return cls != base && walkSuperClasses(cls->superClass, [&](const auto& c) { return c == base; }) != nullptr;
}

void keepMemberNames(ClassSymbol& cls, const NamePtr& layoutProperty) {
    if (!cls.members) return;
    for (const auto& member : cls.members->symbols()) {
        if (!member) continue;
        if (member->getKind() == SymbolKind::EVENT) {
            member->outputName = member->nameText();
            continue;
        }
        auto method = symbolAs<MethodSymbol>(member);
        if (!method) continue;  // variables keep what the mangler gave them
        // The prefix is the plain class name, by now also the class's output name: class A with
        // event B gives A_B.
        if (method->methodKind == METHOD_EVENT_DECL) method->outputName = cls.nameText() + "_" + method->nameText();
        else if (method->methodKind == METHOD_SETTER || method->hasProperty(layoutProperty)) method->forceOutput = true;
    }
}

}  // namespace

void prepareForDesigner(const ContextPtr& context) {
    auto names = NameTable::instance(context);
    auto symbols = SymbolTable::instance(context);
    auto base = symbols->findClass(names->intern("岚枢.组件"), names->intern("可视化组件"));
    if (!base) return;
    for (const auto& cls : symbols->allClasses()) {
        if (!derivesFrom(cls, base)) continue;
        if (auto package = cls->getOwner(); package && package->getKind() == SymbolKind::PACKAGE)
            package->outputName = package->nameText();
        cls->outputName = cls->nameText();
        keepMemberNames(*cls, names->layoutProperty);
    }
}

}  // namespace voxc
