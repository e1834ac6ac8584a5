#include "ide/scope_visitor.h"

#include "tree/member_lines.h"
#include "tree/tree_children.h"

namespace voxc {

namespace {
// The chain of trees from `node` down to `target`, both included. With `line`, members on other lines
// are not searched: the target then has to lie on its member's lines.
bool pathTo(const TreePtr& node, const TreePtr& target, std::vector<TreePtr>& path, const uint32_t* line) {
    if (line && memberOnOtherLines(*node, *line)) return false;
    path.push_back(node);
    if (node == target) return true;
    bool found = forEachChild(*node, ChildOrder::SEARCH,
                              [&](auto& child) { return child && pathTo(child, target, path, line); });
    if (!found) path.pop_back();
    return found;
}
}  // namespace

ScopePtr ScopeVisitor::scopeAt(const std::shared_ptr<CompilationUnitTree>& unit, const TreePtr& target,
                               const Callback& callback) {
    built_.clear();
    std::vector<TreePtr> path;
    if (!unit || !target) return nullptr;
    // A tree that cursor searches answer lies on its member's lines, so a search of a long file looks
    // into one member; a target found nowhere there (a missing name can stand past its member) is
    // searched for everywhere.
    const uint32_t line = target->start.line;
    if (!pathTo(unit, target, path, &line) && !pathTo(unit, target, path, nullptr)) return nullptr;

    ScopePtr current;
    for (size_t i = 0; i < path.size(); ++i) {
        const TreePtr& t = path[i];
        if (auto cls = treeAs<ClassTree>(t)) {
            if (auto symbol = symbolAs<ClassSymbol>(cls->symbol)) current = symbol->members;
        } else if (t->getKind() == TreeKind::METHOD || t->getKind() == TreeKind::EVENT) {
            auto& method = static_cast<MethodTree&>(*t);
            auto scope = std::make_shared<MutableScope>(current, method.symbol);
            for (auto& p : method.parameters)
                if (p && p->symbol) scope->add(p->symbol);
            built_.push_back(scope);
            current = scope;
        } else if (auto block = treeAs<BlockTree>(t)) {
            auto scope = std::make_shared<MutableScope>(current);
            if (auto parent = std::dynamic_pointer_cast<MutableScope>(current)) scope->setOwner(parent->owner());
            const TreePtr next = i + 1 < path.size() ? path[i + 1] : nullptr;
            for (auto& s : block->statements) {
                if (s == next) break;
                if (auto v = treeAs<VariableTree>(s); v && v->symbol) scope->add(v->symbol);
            }
            built_.push_back(scope);
            current = scope;
        }
    }
    if (callback) {
        int depth = 0;
        for (ScopePtr s = current; s && depth < 4096; s = s->parent(), ++depth) callback(s);
    }
    return current;
}

}  // namespace voxc
