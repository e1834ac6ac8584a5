#pragma once
// Cursor searches skip members on other lines than the cursor's; this finds a tree they would miss:
// one that a search can answer, lying outside the lines of the member it belongs to.
#include <optional>
#include <string>

#include "ide/cursor_lookups.h"
#include "tree/tree_children.h"

namespace voxc::test {

// Whether some cursor search can answer the tree. A missing name stands empty at the token that
// follows, which may lie past the member: a cursor there is on that token, not in the member.
inline bool answerable(const Tree& t) {
    if (t.start.line == t.end.line && t.start.column == t.end.column) return false;
    switch (t.getKind()) {
        case TreeKind::IDENTIFIER:
        case TreeKind::LITERAL:
        case TreeKind::FIELD_ACCESS:
        case TreeKind::SUBSCRIBE_EVENT:
        case TreeKind::ANNOTATION:
        case TreeKind::METHOD_INVOKE:
        case TreeKind::CLASS:
        case TreeKind::VARIABLE:
        case TreeKind::METHOD:
        case TreeKind::EVENT: return true;
        default: return false;
    }
}

// "kind K on lines A-B below a member on lines C-D" for the first such tree; counts the trees looked at.
inline std::optional<std::string> treeOutsideItsMember(Tree& t, size_t& checked) {
    std::optional<std::string> found;
    auto below = [&](auto& self, Tree& member, Tree& tree, std::pair<uint32_t, uint32_t> lines) -> void {
        forEachChild(tree, ChildOrder::COPY, [&](auto& child) {
            if (!child) return false;
            ++checked;
            if (answerable(*child) && (child->start.line < lines.first || child->end.line > lines.second)) {
                found = "kind " + std::to_string(int(child->getKind())) + " on lines " +
                        std::to_string(child->start.line) + "-" + std::to_string(child->end.line) +
                        " below a member on lines " + std::to_string(lines.first) + "-" + std::to_string(lines.second);
                return true;
            }
            self(self, member, *child, lines);
            return found.has_value();
        });
    };
    auto walk = [&](auto& self, Tree& tree) -> void {
        if (auto lines = memberLines(tree)) below(below, tree, tree, *lines);
        forEachChild(tree, ChildOrder::COPY, [&](auto& child) {
            if (child && !found) self(self, *child);
            return found.has_value();
        });
    };
    walk(walk, t);
    return found;
}

}  // namespace voxc::test
