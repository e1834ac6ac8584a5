#include "ide/elements_provider.h"

#include "ide/element_builders.h"
#include "ide/ide_service_impl.h"
#include "tree/tree_table.h"
#include "util/trace.h"

namespace voxc {

void KeywordSearchVisitor::collectIfNamed(const TreePtr& t) {
    if (matches(declaredName(static_cast<const AnnotatedTree&>(*t)))) found_.push_back(t);
}

void KeywordSearchVisitor::visitCompilationUnit(const std::shared_ptr<CompilationUnitTree>& t, int p) {
    for (const auto& d : t->definitions) visitTree(d, p);
}

void KeywordSearchVisitor::visitClass(const std::shared_ptr<ClassTree>& t, int p) {
    collectIfNamed(t);
    for (const auto& m : t->members) visitTree(m, p);
}

void KeywordSearchVisitor::visitVariable(const std::shared_ptr<VariableTree>& t, int) { collectIfNamed(t); }

void KeywordSearchVisitor::visitMethod(const std::shared_ptr<MethodTree>& t, int) { collectIfNamed(t); }

void KeywordSearchVisitor::visitEvent(const std::shared_ptr<EventTree>& t, int) {
    // The prefix is "目标:" or "<匿名>"; only a real target's name counts.
    std::string prefix = eventNamePrefix(*t);
    bool targetMatches = !prefix.empty() && prefix.back() == ':' && matches(prefix.substr(0, prefix.size() - 1));
    if (targetMatches || matches(declaredName(*t))) found_.push_back(t);
}

void IDEElementsProvider::sourceElements(const Uri& uri, const IDERequestToken& token, SourceElementsResult& result) {
    auto root = recompileFor(token, uri, "IDEElementsProvider::sourceElements");
    if (!root) return;
    for (const auto& d : root->definitions) {
        auto cls = treeAs<ClassTree>(d);
        if (!cls) continue;
        SourceElement element{classElement(*cls), {}};
        for (const auto& m : cls->members) {
            SourceElement member;
            if (m && m->getKind() != TreeKind::CLASS && buildElement(m, member.element))
                element.children.push_back(std::move(member));
        }
        result.elements.push_back(std::move(element));
    }
}

void IDEElementsProvider::workspaceElements(const std::string& keyword, const IDERequestToken& token,
                                            WorkspaceElementsResult& result) {
    if (token.canceled) {
        traceLine("IDEElementsProvider::workspaceElements, root is nullptr or request canceled");
        return;
    }
    if (keyword.empty()) return;
    for (const auto& entry : TreeTable::instance(context_)->units()) {
        if (!entry.unit || !entry.source) continue;
        std::vector<TreePtr> found;
        KeywordSearchVisitor(keyword, found).visitTree(entry.unit, 0);
        if (found.empty()) continue;
        auto& list = result.elements[entry.source->getUri()];
        for (const auto& t : found) {
            ElementInfo info;
            if (buildElement(t, info)) list.push_back(std::move(info));
        }
    }
}

}  // namespace voxc
