/*
 * Finds what has to be output by following references from the classes already marked and from the
 * entry symbol. Each symbol reached is marked and its own references are traced in turn, with a
 * chain of TraceNodes on the call stack recording how it was reached. That chain decides which
 * class a dependency is charged to. Class states and the traced_ set end the recursion.
 */
#include "backend/output_analysis.h"

#include "util/trace.h"

namespace voxc {

// Base hooks fill in when none are given, so hooks_ is called without a null check.
SymbolReferenceAnalyzer::SymbolReferenceAnalyzer(const ContextPtr& context,
                                                 std::unique_ptr<PlatformReferenceAnalyzer> hooks)
    : symbols_(SymbolTable::instance(context)),
      hooks_(hooks ? std::move(hooks) : std::make_unique<PlatformReferenceAnalyzer>()) {}

void SymbolReferenceAnalyzer::analyze(const SymbolPtr& entry) {
    for (const auto& cls : symbols_->allClasses()) {
        if (cls->isTemplate() || !cls->forceOutput) continue;
        TraceNode root{cls, cls, nullptr};
        trace(cls, root);
    }
    if (entry) {
        TraceNode root{entry, entry->enclosingClass(), nullptr};
        trace(entry, root);
    }
}

void SymbolReferenceAnalyzer::trace(const SymbolPtr& symbol, TraceNode& from) {
    SymbolVisitor<void, TraceNode&>::visitSymbol(symbol, from);
}

// Climbs past methods flagged as platform code to whatever used them. If a method of 甲 uses such a
// method of 乙, which refers to 丙, the dependency on 丙 goes to 甲. A root has no parent, so the
// climb stops there.
std::shared_ptr<ClassSymbol> SymbolReferenceAnalyzer::referencingClass(const TraceNode& node) {
    const TraceNode* n = &node;
    while (n->parent && n->symbol && n->symbol->getKind() == SymbolKind::METHOD &&
           n->symbol->hasFlag(FLAG_PLATFORM_CODE))
        n = n->parent;
    return n->referencingClass;
}

void SymbolReferenceAnalyzer::visitClass(const std::shared_ptr<ClassSymbol>& s, TraceNode& from) {
    // The dependency is recorded before the state check, because a class traced earlier must still
    // be noted for each new class that refers to it.
    auto referencing = referencingClass(from);
    if (referencing && referencing != s) referencing->addDependency(s);
    if (s->state > STATE_ATTRIBUTED) return;
    s->forceOutput = true;
    // Set before going deeper: when 甲 refers to 乙 and 乙 back to 甲, the second visit returns at the
    // check above. This needs STATE_TRACED to rank above STATE_ATTRIBUTED.
    s->state = STATE_TRACED;
    hooks_->visitSymbol(s, from);
    TraceNode inside{s, s, &from};
    if (s->superClass) trace(s->superClass, inside);
    for (const auto& r : s->references.list()) trace(r, inside);
    if (!s->members) return;
    // Copied: tracing may enter further members (template instances, platform additions).
    std::vector<SymbolPtr> members = s->members->symbols();
    // Other members are left alone here and come in only when something traced refers to them.
    for (const auto& m : members)
        if (m && (m->forceOutput || m->hasFlag(FLAG_VIRTUAL_METHOD) || m->getKind() == SymbolKind::EVENT))
            trace(m, inside);
}

// The key pairs the member with the referencing class. A member used from two classes is traced
// once for each, so both get its dependencies; a repeat from the same class stops, which also ends
// cycles.
bool SymbolReferenceAnalyzer::markMember(const SymbolPtr& member, const TraceNode& from) {
    auto referencing = referencingClass(from);
    if (!traced_.insert({member.get(), referencing.get()}).second) return false;
    member->forceOutput = true;
    member->state = STATE_TRACED;
    return true;
}

void SymbolReferenceAnalyzer::traceMember(const SymbolPtr& s, const std::vector<SymbolPtr>& references,
                                          TraceNode& from) {
    if (!markMember(s, from)) return;
    hooks_->visitSymbol(s, from);
    auto owner = s->getOwner() ? s->getOwner()->enclosingClass() : nullptr;
    // Reaching a method or variable pulls in the class around it, charged to the referrer; an
    // event does not.
    if (s->getKind() != SymbolKind::EVENT) {
        if (owner) trace(owner, from);
        else if (s->getKind() != SymbolKind::VAR || !s->getOwner())
            traceLine("SymbolReferenceAnalyzer: no class for " + s->nameText());
    }
    // From here on references are charged to the member's own class, unless referencingClass
    // climbs past it.
    TraceNode inside{s, owner, &from};
    traceType(s->type, inside);
    if (auto m = symbolAs<MethodSymbol>(s))
        for (const auto& p : m->parameters) trace(p, inside);
    for (const auto& r : references) trace(r, inside);
    if (auto e = symbolAs<EventSymbol>(s); e && e->eventDeclaration) trace(e->eventDeclaration, inside);
}

void SymbolReferenceAnalyzer::visitVar(const std::shared_ptr<VarSymbol>& s, TraceNode& from) {
    traceMember(s, s->references.list(), from);
}
void SymbolReferenceAnalyzer::visitMethod(const std::shared_ptr<MethodSymbol>& s, TraceNode& from) {
    traceMember(s, s->references.list(), from);
}
void SymbolReferenceAnalyzer::visitEvent(const std::shared_ptr<EventSymbol>& s, TraceNode& from) {
    traceMember(s, s->references.list(), from);
}

void SymbolReferenceAnalyzer::visitClassType(const std::shared_ptr<ClassType>& t, TraceNode& from) {
    if (auto cls = t->classSymbol()) trace(cls, from);
    else
        traceLine("SymbolReferenceAnalyzer: missing class referenced by " +
                  (from.symbol ? from.symbol->nameText() : std::string()));
}

void SymbolReferenceAnalyzer::visitArrayType(const std::shared_ptr<ArrayType>& t, TraceNode& from) {
    traceType(t->elementType, from);
}

// For 列表<文本> both the class of 列表 and that of 文本 are reached.
void SymbolReferenceAnalyzer::visitTemplateType(const std::shared_ptr<TemplateType>& t, TraceNode& from) {
    visitClassType(t, from);
    for (const auto& a : t->typeArguments) traceType(a, from);
}

}  // namespace voxc
