/*
 * Finds trees by position or by symbol. The position searches run a path scanner over the unit: it
 * skips members on other lines, lets each visit method choose between a child's hit and the
 * current path, and merges the hits of siblings so that the later one stays. The search by symbol
 * is a plain recursion over the trees that can hold declarations and compares symbols by identity,
 * so the unit must have its symbols set.
 */
#include "ide/cursor_lookups.h"

namespace voxc {

// Both ends count, so a cursor just behind a name still hits it: a range from column 3 to 7 on one
// line holds 3 and 7. Two touching ranges therefore both hold the position they share.
bool rangeContains(const Range& r, const Position& p) {
    if (r.start.line <= p.line && p.line < r.end.line) return true;
    if (p.line != r.start.line && p.line != r.end.line) return false;
    return r.start.column <= p.column && p.column <= r.end.column;
}

namespace {

bool before(const Position& a, const Position& b) {
    return a.line < b.line || (a.line == b.line && a.column < b.column);
}

// Searches that keep the later of two children's hits. A member on other lines than the cursor's is
// skipped whole: a search in a long file then builds paths only for the trees around the cursor.
template <class R>
class CursorScanner : public TreePathScanner<R, const Position&> {
public:
    R scan(const TreePtr& tree, const Position& p) override {
        if (tree && memberOnOtherLines(*tree, p.line)) return this->empty();
        return TreePathScanner<R, const Position&>::scan(tree, p);
    }
    // An empty result must not replace an earlier hit, or a miss in a later sibling would lose it.
    R reduce(R next, R accumulated) override { return found(next) ? next : accumulated; }

protected:
    // The invocation result is a struct that cannot be null itself, so its path tells whether
    // there was a hit.
    static bool found(const R& r) {
        if constexpr (std::is_same_v<R, TreePathPtr>) return r != nullptr;
        else return r.path != nullptr;
    }
};

// A name containing '<', as the keys of template instances do, never matches, so such a
// declaration is not found by its name.
bool nameHolds(const std::shared_ptr<IdentifierTree>& name, const Position& p) {
    return name && name->name && name->name->getString().find('<') == std::string::npos &&
           rangeContains(name->range(), p);
}

class TreeAtCursor final : public CursorScanner<TreePathPtr> {
public:
    TreePathPtr visitClass(const std::shared_ptr<ClassTree>& t, const Position& p) override {
        return declaration(*t, p);
    }
    TreePathPtr visitVariable(const std::shared_ptr<VariableTree>& t, const Position& p) override {
        return declaration(*t, p);
    }
    TreePathPtr visitMethod(const std::shared_ptr<MethodTree>& t, const Position& p) override {
        return declaration(*t, p);
    }
    TreePathPtr visitEvent(const std::shared_ptr<EventTree>& t, const Position& p) override {
        return declaration(*t, p);
    }

    TreePathPtr visitAnnotation(const std::shared_ptr<AnnotationTree>& t, const Position& p) override {
        // The children go first, so a cursor on an argument or on the name's identifier gives that
        // inner tree; annotationPathOf leads back from the name to the annotation.
        if (auto hit = scanChildren(*t, p)) return hit;
        return t->name && rangeContains(t->name->range(), p) ? currentPath() : nullptr;
    }
    TreePathPtr visitIdentifier(const std::shared_ptr<IdentifierTree>& t, const Position& p) override {
        return itself(*t, p);
    }
    TreePathPtr visitLiteral(const std::shared_ptr<LiteralTree>& t, const Position& p) override {
        return itself(*t, p);
    }
    TreePathPtr visitFieldAccess(const std::shared_ptr<FieldAccessTree>& t, const Position& p) override {
        // In 甲.乙 at columns 0 to 3, columns 0 and 1 give 甲, because its end counts, and columns 2
        // and 3 give the whole field access.
        if (auto hit = scan(t->target, p)) return hit;
        return itself(*t, p);
    }
    TreePathPtr visitSubscribeEvent(const std::shared_ptr<SubscribeEventTree>& t, const Position& p) override {
        if (auto hit = scanChildren(*t, p)) return hit;
        // Here the whole range counts, not just a name, wherever no child has a hit.
        return itself(*t, p);
    }

private:
    TreePathPtr itself(const Tree& t, const Position& p) {
        return rangeContains(t.range(), p) ? currentPath() : nullptr;
    }
    TreePathPtr declaration(AnnotatedTree& t, const Position& p) {
        // Anything inside the declaration wins over it, and the declaration itself answers only on
        // its name. Elsewhere in its body the result is null.
        if (auto hit = scanChildren(t, p)) return hit;
        return nameHolds(t.name, p) ? currentPath() : nullptr;
    }
};

// Stops at the first class that holds the cursor without scanning its children, which is what
// makes the result the outermost one.
class ClassAt final : public CursorScanner<TreePathPtr> {
public:
    TreePathPtr visitClass(const std::shared_ptr<ClassTree>& t, const Position& p) override {
        return rangeContains(t->range(), p) ? currentPath() : nullptr;
    }
};

class ClassOrVarAt final : public CursorScanner<TreePathPtr> {
public:
    TreePathPtr visitClass(const std::shared_ptr<ClassTree>& t, const Position& p) override {
        // Members are tried before the class itself, so a variable or a nested class wins over the
        // class around it.
        if (auto hit = scanChildren(*t, p)) return hit;
        return rangeContains(t->range(), p) ? currentPath() : nullptr;
    }
    TreePathPtr visitVariable(const std::shared_ptr<VariableTree>& t, const Position& p) override {
        return rangeContains(t->range(), p) ? currentPath() : nullptr;
    }
    // Methods and events are not entered, so their parameters and locals never count as member
    // variables; a cursor in a method body gives the surrounding class.
    TreePathPtr visitMethod(const std::shared_ptr<MethodTree>&, const Position&) override { return nullptr; }
    TreePathPtr visitEvent(const std::shared_ptr<EventTree>&, const Position&) override { return nullptr; }
};

class InvokeAt final : public CursorScanner<FindMethodInvokeAtCursor::Result> {
public:
    using Result = FindMethodInvokeAtCursor::Result;

    Result visitMethodInvoke(const std::shared_ptr<MethodInvokeTree>& t, const Position& p) override {
        // A call nested in the callee or in an argument answers first; this call is tried only
        // when no inner one has a hit.
        Result inner = scanChildren(*t, p);
        if (inner.path) return inner;
        auto index = argumentAt(*t, p);
        if (!index) return {};
        return Result{currentPath(), t->method, *index};
    }

private:
    // The index of the argument at the cursor, or nothing when the cursor is outside the call. An
    // entry may be null, and then its place is worked out from its neighbours. In f(a,,c) the a
    // ends at column 3 and the c starts at column 5, so column 4 gives index 1, while column 3
    // still belongs to a.
    static std::optional<int32_t> argumentAt(const MethodInvokeTree& t, const Position& p) {
        const auto& args = t.arguments;
        const int32_t n = int32_t(args.size());
        auto endOf = [&](int32_t i) -> const Position* {
            // Index -1 stands for the callee, so a null first argument has a left neighbour too.
            if (i < 0) return t.callee ? &t.callee->end : nullptr;
            return i < n && args[i] ? &args[i]->end : nullptr;
        };
        auto startOf = [&](int32_t i) -> const Position* { return i < n && args[i] ? &args[i]->start : nullptr; };
        // Between two neighbours: strictly after the one before, strictly before the one after.
        auto between = [&](int32_t i) {
            const Position* after = endOf(i - 1);
            const Position* until = startOf(i + 1);
            return after && until && before(*after, p) && before(p, *until);
        };
        for (int32_t i = 0; i < n; ++i) {
            if (args[i]) {
                if (rangeContains(args[i]->range(), p)) return i;
            } else if (i == 0 || i < n - 1) {
                // The comparisons are strict because a neighbour's own ends belong to that
                // neighbour. If a neighbour is null as well, the test fails.
                if (between(i)) return i;
            } else {
                // A null last argument has no right neighbour, so the end of the call bounds it:
                // in f(a, ) the columns behind the comma give index 1.
                const Position* after = endOf(i - 1);
                if (rangeContains(t.range(), p) && after && before(*after, p)) return i;
            }
        }
        // Positions in the call that match no argument, such as the callee's name, give index 0. A
        // call with no arguments or a single null one ends here too.
        if (rangeContains(t.range(), p)) return 0;
        return std::nullopt;
    }
};

// Declared ahead because this function and firstDeclaration call each other.
TreePtr findDeclaration(const TreePtr& t, const std::shared_ptr<Symbol>& target);

TreePtr firstDeclaration(const auto& trees, const std::shared_ptr<Symbol>& target) {
    for (const auto& child : trees)
        if (auto hit = findDeclaration(child, target)) return hit;
    return nullptr;
}

// Goes only into trees that can hold declarations, in source order within a list, and returns at
// the first match.
TreePtr findDeclaration(const TreePtr& t, const std::shared_ptr<Symbol>& target) {
    if (!t) return nullptr;
    switch (t->getKind()) {
        case TreeKind::COMPILATION_UNIT: {
            auto& unit = static_cast<CompilationUnitTree&>(*t);
            if (unit.packageSymbol == target) return t;
            return firstDeclaration(unit.definitions, target);
        }
        case TreeKind::CLASS: {
            auto& cls = static_cast<ClassTree&>(*t);
            if (cls.symbol == target) return t;
            if (auto hit = firstDeclaration(cls.members, target)) return hit;
            // Only a type variable can be the symbol of a type parameter's name.
            for (const auto& parameter : cls.templateParameters)
                if (parameter.name && parameter.name->symbol == target) return parameter.name;
            return nullptr;
        }
        case TreeKind::METHOD:
        case TreeKind::EVENT: {
            // Events are read through MethodTree as well, so both kinds must keep sharing that
            // base.
            auto& method = static_cast<MethodTree&>(*t);
            if (method.symbol == target) return t;
            // Parameters and locals can only declare variables.
            if (auto hit = firstDeclaration(method.parameters, target)) return hit;
            return findDeclaration(method.body, target);
        }
        case TreeKind::VARIABLE: return static_cast<VariableTree&>(*t).symbol == target ? t : nullptr;
        case TreeKind::BLOCK: return firstDeclaration(static_cast<BlockTree&>(*t).statements, target);
        case TreeKind::IF: {
            auto& s = static_cast<IfTree&>(*t);
            if (auto hit = findDeclaration(s.thenBlock, target)) return hit;
            return findDeclaration(s.elsePart, target);
        }
        case TreeKind::SWITCH: {
            auto& s = static_cast<SwitchTree&>(*t);
            if (auto hit = firstDeclaration(s.cases, target)) return hit;
            return findDeclaration(s.defaultCase, target);
        }
        case TreeKind::CASE: return findDeclaration(static_cast<CaseTree&>(*t).body, target);
        case TreeKind::FOR_LOOP:
        case TreeKind::FOR_EACH:
        case TreeKind::WHILE_LOOP: return findDeclaration(static_cast<LoopTree&>(*t).body, target);
        // Other kinds end the search. A new statement kind with a body needs its own case, or the
        // declarations inside it are not found.
        default: return nullptr;
    }
}

}  // namespace

TreePathPtr FindTreePathAtCursor::search(const std::shared_ptr<CompilationUnitTree>& unit, const CursorParams& params) {
    return TreeAtCursor().scan(unit, params.position);
}

TreePathPtr FindClassPathAt::search(const std::shared_ptr<CompilationUnitTree>& unit, const CursorParams& params) {
    return ClassAt().scan(unit, params.position);
}

TreePathPtr FindClassOrVarPathAt::search(const std::shared_ptr<CompilationUnitTree>& unit, const CursorParams& params) {
    return ClassOrVarAt().scan(unit, params.position);
}

FindMethodInvokeAtCursor::Result FindMethodInvokeAtCursor::search(const std::shared_ptr<CompilationUnitTree>& unit,
                                                                  const CursorParams& params) {
    return InvokeAt().scan(unit, params.position);
}

TreePtr FindTreeBySymbol::search(const std::shared_ptr<CompilationUnitTree>& unit,
                                 const std::shared_ptr<Symbol>& symbol) {
    // A null symbol would equal the empty symbol of any tree that has none, so it must not reach
    // the comparison.
    if (!symbol) return nullptr;
    return findDeclaration(unit, symbol);
}

TreePathPtr annotationPathOf(const TreePathPtr& path) {
    if (!path || !path->leaf()) return nullptr;
    if (path->leaf()->getKind() == TreeKind::ANNOTATION) return path;
    // Trails p by one step, so at the annotation it is the direct child the cursor came from. For
    // the dotted name 甲.乙 with the cursor on 甲, it has moved up to the field access, which is the
    // annotation's name; coming from an argument it is another tree, and the result is null.
    TreePathPtr part = path;
    for (auto p = path->parent(); p && p->leaf(); part = p, p = p->parent()) {
        if (auto annotation = treeAs<AnnotationTree>(p->leaf()))
            return annotation->name.get() == part->leaf().get() ? p : nullptr;
        if (p->leaf()->getKind() != TreeKind::FIELD_ACCESS) return nullptr;
    }
    return nullptr;
}

}  // namespace voxc
