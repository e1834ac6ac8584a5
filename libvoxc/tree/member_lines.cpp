#include "tree/member_lines.h"

#include <algorithm>

#include "tree/tree_children.h"

namespace voxc {

std::optional<std::pair<uint32_t, uint32_t>> memberLines(const Tree& tree) {
    auto kind = tree.getKind();
    if (kind != TreeKind::VARIABLE && kind != TreeKind::METHOD && kind != TreeKind::EVENT) return std::nullopt;
    // A member's own range leaves out its annotations, and in broken text it can end before its
    // parameters or body do.
    std::pair<uint32_t, uint32_t> lines{tree.start.line, tree.end.line};
    forEachChild(const_cast<Tree&>(tree), ChildOrder::COPY, [&](auto& child) {
        if (child) {
            lines.first = std::min(lines.first, child->start.line);
            lines.second = std::max(lines.second, child->end.line);
        }
        return false;
    });
    return lines;
}

bool memberOnOtherLines(const Tree& tree, uint32_t line) {
    auto lines = memberLines(tree);
    return lines && (line < lines->first || line > lines->second);
}

}  // namespace voxc
