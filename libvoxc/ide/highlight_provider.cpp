/*
 * Turns an attributed unit into one list of name ranges, each with a kind and tags, in a single
 * walk. Declaration visitors record their own name through add() and then descend, so an outer
 * name is listed before whatever its body holds. Identifiers take their kind from the symbol
 * attribution left on them, hence an unresolved one gives no entry. The parts of an annotation's
 * name go through a nested visitor that appends to the same list.
 */
#include "ide/highlight_provider.h"

#include "code/symbol.h"
#include "ide/element_builders.h"

namespace voxc {
namespace {

// What a resolved name stands for; nothing for a package.
bool referenceKind(const Symbol& symbol, ElementKind& kind) {
    // `kind` is written only on the paths that answer true, so a caller has to test the answer
    // before reading it.
    switch (symbol.getKind()) {
        case SymbolKind::PACKAGE: return false;
        case SymbolKind::CLASS: kind = ElementKind::CLASS; return true;
        case SymbolKind::METHOD:
            kind = methodElementKind(static_cast<const MethodSymbol&>(symbol).methodKind);
            return true;
        case SymbolKind::EVENT: kind = ElementKind::EVENT_DECLARE; return true;
        default: kind = ElementKind::VARIABLE; return true;
    }
}

}  // namespace

std::vector<SemanticHighlight> HighlightVisitor::highlightsOf(const std::shared_ptr<CompilationUnitTree>& unit) {
    HighlightVisitor visitor;
    visitor.visitTree(unit, 0);
    // A member of a local object is not moved implicitly on return; without std::move the whole
    // list would be copied.
    return std::move(visitor.highlights_);
}

void HighlightVisitor::add(const Tree* name, ElementKind kind, const SymbolPtr& tagsOf) {
    // A name the parser made up (the class of a file's top-level members) covers no text.
    if (!name || (name->start.line == name->end.line && name->start.column == name->end.column)) return;
    highlights_.push_back({name->range(), kind, elementTagsOf(tagsOf)});
}

void HighlightVisitor::visitClass(const std::shared_ptr<ClassTree>& t, int p) {
    add(t->name.get(), ElementKind::CLASS, t->symbol);
    walkChildren(*t, p);
}

void HighlightVisitor::visitVariable(const std::shared_ptr<VariableTree>& t, int p) {
    add(t->name.get(), t->isParameter ? ElementKind::PARAMETER : ElementKind::VARIABLE, t->symbol);
    walkChildren(*t, p);
}

void HighlightVisitor::visitMethod(const std::shared_ptr<MethodTree>& t, int p) {
    auto method = symbolAs<MethodSymbol>(t->symbol);
    // The symbol's kind wins; the tree's own value is used only when attribution left no method
    // symbol.
    int32_t methodKind = method ? method->methodKind : t->methodKind;
    ElementKind kind = methodKind == METHOD_GETTER   ? ElementKind::GETTER
                       : methodKind == METHOD_SETTER ? ElementKind::SETTER
                                                     : ElementKind::COMMON_METHOD;
    add(t->name.get(), kind, t->symbol);
    walkChildren(*t, p);
}

void HighlightVisitor::visitEvent(const std::shared_ptr<EventTree>& t, int p) {
    add(t->name.get(), ElementKind::EVENT_DECLARE, t->symbol);
    walkChildren(*t, p);
}

void HighlightVisitor::visitIdentifier(const std::shared_ptr<IdentifierTree>& t, int) {
    ElementKind kind;
    // The order of the tests matters: `kind` holds no value until referenceKind() answers true.
    if (t->symbol && referenceKind(*t->symbol, kind)) add(t.get(), kind, t->symbol);
}

void HighlightVisitor::visitAnnotation(const std::shared_ptr<AnnotationTree>& t, int p) {
    AnnotationNameHighlightVisitor(*this).visitTree(t->name, p);
    walkChildren(*t, p);  // the arguments
}

void HighlightVisitor::AnnotationNameHighlightVisitor::visitIdentifier(const std::shared_ptr<IdentifierTree>& t, int) {
    outer_.add(t.get(), ElementKind::ANNOTATION, nullptr);
}

void HighlightVisitor::AnnotationNameHighlightVisitor::visitFieldAccess(const std::shared_ptr<FieldAccessTree>& t,
                                                                        int p) {
    // Target before member keeps text order: "附加清单.组件配置" gives an entry for 附加清单, then one for
    // 组件配置. A longer chain recurses through its target.
    visitTree(t->target, p);
    visitTree(t->member, p);
}

HighlightResult IDEHighlightProvider::highlight(const CompiledFile& file) const {
    return {HighlightVisitor::highlightsOf(file.unit)};
}

}  // namespace voxc
