/*
 * Lists declarations in two ways: the classes of one compiled file with their members, and the
 * keyword matches in the units of the tree table, grouped by source URI. The search first gathers
 * matching trees with a KeywordSearchVisitor and then turns them into elements with buildElement.
 */
#include "ide/elements_provider.h"

#include "ide/element_builders.h"
#include "tree/tree_table.h"

namespace voxc {

std::vector<TreePtr> KeywordSearchVisitor::search(const std::string& keyword,
                                                  const std::shared_ptr<CompilationUnitTree>& unit) {
    // The visitor keeps only a reference to the keyword, so it must not outlive this call's
    // argument.
    KeywordSearchVisitor visitor(keyword);
    visitor.visitTree(unit, 0);
    return std::move(visitor.found_);
}

// The cast is unchecked: callers must pass a non-null tree that derives from AnnotatedTree.
void KeywordSearchVisitor::collectIfNamed(const TreePtr& t) {
    if (matches(declaredName(static_cast<const AnnotatedTree&>(*t)))) found_.push_back(t);
}

void KeywordSearchVisitor::visitCompilationUnit(const std::shared_ptr<CompilationUnitTree>& t, int p) {
    for (const auto& d : t->definitions) visitTree(d, p);
}

// The class is collected before its members, which keeps source order; members are visited even
// when the class itself does not match.
void KeywordSearchVisitor::visitClass(const std::shared_ptr<ClassTree>& t, int p) {
    collectIfNamed(t);
    for (const auto& m : t->members) visitTree(m, p);
}

void KeywordSearchVisitor::visitVariable(const std::shared_ptr<VariableTree>& t, int) { collectIfNamed(t); }

// The body is not entered, so parameters and local variables are not found.
void KeywordSearchVisitor::visitMethod(const std::shared_ptr<MethodTree>& t, int) { collectIfNamed(t); }

void KeywordSearchVisitor::visitEvent(const std::shared_ptr<EventTree>& t, int) {
    // The prefix is "目标:" or "<匿名>"; only a real target's name counts.
    std::string prefix = eventNamePrefix(*t);
    // The colon is cut off before matching, so the keyword ":" does not hit every named target.
    // One condition covers target and event name, so a handler matching on both is listed once.
    bool targetMatches = !prefix.empty() && prefix.back() == ':' && matches(prefix.substr(0, prefix.size() - 1));
    if (targetMatches || matches(declaredName(*t))) found_.push_back(t);
}

SourceElementsResult IDEElementsProvider::sourceElements(const CompiledFile& file) const {
    SourceElementsResult result;
    for (const auto& d : file.unit->definitions) {
        auto cls = treeAs<ClassTree>(d);
        if (!cls) continue;
        SourceElement element{classElement(*cls), {}};
        for (const auto& m : cls->members)
            if (m && m->getKind() != TreeKind::CLASS)
                if (auto member = buildElement(m)) element.children.push_back({std::move(*member), {}});
        result.elements.push_back(std::move(element));
    }
    return result;
}

WorkspaceElementsResult IDEElementsProvider::workspaceElements(const std::string& keyword) const {
    WorkspaceElementsResult result;
    // An empty keyword would be found in every name and return the whole project.
    if (keyword.empty()) return result;
    for (const auto& entry : TreeTable::instance(context_)->units()) {
        if (!entry.unit || !entry.source) continue;
        std::vector<TreePtr> found = KeywordSearchVisitor::search(keyword, entry.unit);
        // Checked before the lookup below, which would otherwise create an empty list for the URI.
        if (found.empty()) continue;
        auto& list = result.elements[entry.source->getUri()];
        for (const auto& t : found)
            if (auto info = buildElement(t)) list.push_back(std::move(*info));
    }
    return result;
}

}  // namespace voxc
