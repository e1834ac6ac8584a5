#pragma once
// The visitor families over syntax trees: a visitor with one operation per kind, and on top of it
// the walker, scanner, path scanner, searcher, path searcher, copier and transformer.
#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>

#include "tree/tree.h"
#include "tree/tree_children.h"

namespace voxc {

// Visit operations in their slot order.
// clang-format off
#define VOXC_TREE_VISITS(X) \
    X(CompilationUnit) \
    X(Class) \
    X(Variable) \
    X(Method) \
    X(Event) \
    X(Annotation) \
    X(CodeSegment) \
    X(CodeExpression) \
    X(CodeStatement) \
    X(Block) \
    X(ExpressionStatement) \
    X(If) \
    X(Switch) \
    X(Case) \
    X(ForLoop) \
    X(ForEach) \
    X(WhileLoop) \
    X(Literal) \
    X(ArrayType) \
    X(TemplateType) \
    X(Identifier) \
    X(FieldAccess) \
    X(MethodInvoke) \
    X(NewClass) \
    X(NewArray) \
    X(ArrayAccess) \
    X(Break) \
    X(Continue) \
    X(Return) \
    X(SubscribeEvent) \
    X(TypeCast) \
    X(Assign) \
    X(Exchange) \
    X(InstanceOf) \
    X(MultiExpr) \
    X(Await) \
    X(Parens) \
    X(Unary) \
    X(Binary) \
    X(CodeText) \
    X(CodeRef) \
    X(Erroneous)
// clang-format on

template <class R, class P>
class TreeVisitor {
public:
    virtual ~TreeVisitor() = default;

    // A null tree answers the empty result without any visit.
    virtual R visitTree(const TreePtr& tree, P p) { return dispatch(tree, p); }

#define VOXC_VISIT(N) \
    virtual R visit##N(const std::shared_ptr<N##Tree>&, P) { return empty(); }
    VOXC_TREE_VISITS(VOXC_VISIT)
#undef VOXC_VISIT

protected:
    static R empty() {
        if constexpr (!std::is_void_v<R>) return R{};
    }

    R dispatch(const TreePtr& tree, P p) {
        if (!tree) return empty();
        switch (tree->getKind()) {
#define VOXC_CASE(N) \
    case N##Tree::kKind: return visit##N(std::static_pointer_cast<N##Tree>(tree), p);
            VOXC_TREE_VISITS(VOXC_CASE)
#undef VOXC_CASE
            default: throw std::runtime_error("Unknown TreeKind");
        }
    }
};

// Visits every child in order; leaves do nothing. Overrides call the inherited visit to go deeper.
template <class P>
class TreeWalker : public TreeVisitor<void, P> {
public:
#define VOXC_VISIT(N) \
    void visit##N(const std::shared_ptr<N##Tree>& t, P p) override { walkChildren(*t, p); }
    VOXC_TREE_VISITS(VOXC_VISIT)
#undef VOXC_VISIT

protected:
    void walkChildren(Tree& t, P p) {
        forEachChild(t, ChildOrder::WALK, [&](auto& child) {
            this->visitTree(child, p);
            return false;
        });
    }
};

// Folds the children's results left to right with `reduce`; a leaf answers the empty result.
template <class R, class P>
class TreeScanner : public TreeVisitor<R, P> {
public:
    virtual R scan(const TreePtr& tree, P p) { return tree ? this->visitTree(tree, p) : this->empty(); }
    virtual R reduce(R next, R /*accumulated*/) { return next; }

#define VOXC_VISIT(N) \
    R visit##N(const std::shared_ptr<N##Tree>& t, P p) override { return scanChildren(*t, p); }
    VOXC_TREE_VISITS(VOXC_VISIT)
#undef VOXC_VISIT

protected:
    R scanChildren(Tree& t, P p) {
        R acc = this->empty();
        bool first = true;
        forEachChild(t, ChildOrder::SCAN, [&](auto& child) {
            R r = scan(child, p);
            acc = first ? std::move(r) : reduce(std::move(r), std::move(acc));
            first = false;
            return false;
        });
        return acc;
    }
};

// An immutable chain from a tree up to its compilation unit.
class TreePath : public std::enable_shared_from_this<TreePath> {
public:
    TreePath(std::shared_ptr<const TreePath> parent, TreePtr leaf)
        : parent_(std::move(parent)), leaf_(std::move(leaf)) {
        unit_ = leaf_ && leaf_->getKind() == TreeKind::COMPILATION_UNIT
                    ? std::static_pointer_cast<CompilationUnitTree>(leaf_)
                : parent_ ? parent_->unit()
                          : nullptr;
    }
    const std::shared_ptr<const TreePath>& parent() const { return parent_; }
    const TreePtr& leaf() const { return leaf_; }
    const std::shared_ptr<CompilationUnitTree>& unit() const { return unit_; }
    std::shared_ptr<const TreePath> self() const { return shared_from_this(); }

private:
    std::shared_ptr<const TreePath> parent_;
    TreePtr leaf_;
    std::shared_ptr<CompilationUnitTree> unit_;
};
using TreePathPtr = std::shared_ptr<const TreePath>;

template <class R, class P>
class TreePathScanner : public TreeScanner<R, P> {
public:
    R scan(const TreePtr& tree, P p) override {
        if (!tree) return this->empty();
        TreePathPtr previous = current_;
        current_ = std::make_shared<const TreePath>(previous, tree);
        struct Restore {
            TreePathPtr& slot;
            TreePathPtr saved;
            ~Restore() { slot = std::move(saved); }
        } restore{current_, previous};
        return this->visitTree(tree, p);
    }
    // The path of the tree being visited.
    const TreePathPtr& currentPath() const { return current_; }

private:
    TreePathPtr current_;
};

// Visits children in order and stops at the first that answers a value.
template <class R, class P>
class TreeSearcher : public TreeVisitor<std::optional<R>, P> {
public:
#define VOXC_VISIT(N) \
    std::optional<R> visit##N(const std::shared_ptr<N##Tree>& t, P p) override { return searchChildren(*t, p); }
    VOXC_TREE_VISITS(VOXC_VISIT)
#undef VOXC_VISIT

protected:
    std::optional<R> searchChildren(Tree& t, P p) {
        std::optional<R> found;
        forEachChild(t, ChildOrder::SEARCH, [&](auto& child) {
            found = this->visitTree(child, p);
            return found.has_value();
        });
        return found;
    }
};

template <class R, class P>
class TreePathSearcher : public TreeSearcher<R, P> {
public:
    std::optional<R> visitTree(const TreePtr& tree, P p) override {
        if (!tree) return std::nullopt;
        TreePathPtr previous = current_;
        current_ = std::make_shared<const TreePath>(previous, tree);
        auto result = this->dispatch(tree, p);
        current_ = previous;
        return result;
    }
    const TreePathPtr& currentPath() const { return current_; }

private:
    TreePathPtr current_;
};

namespace detail {
// Stores `value` in a slot of type shared_ptr<T>; a replacement of an unfitting class is dropped.
template <class T>
void storeChild(std::shared_ptr<T>& slot, const TreePtr& value) {
    if constexpr (std::is_same_v<T, Tree>) slot = value;
    else slot = std::dynamic_pointer_cast<T>(value);
}
void clearAttribution(Tree& tree);
}  // namespace detail

// Deep copies; with copyAttribution the copy shares the type and the attribution slots of the original.
template <class P>
class TreeCopier : public TreeVisitor<TreePtr, P> {
public:
    explicit TreeCopier(bool copyAttribution = false) : copyAttribution_(copyAttribution) {}

#define VOXC_VISIT(N) \
    TreePtr visit##N(const std::shared_ptr<N##Tree>& t, P p) override { return copyNode(t, p); }
    VOXC_TREE_VISITS(VOXC_VISIT)
#undef VOXC_VISIT

    template <class T>
    std::shared_ptr<T> copy(const std::shared_ptr<T>& t, P p) {
        std::shared_ptr<T> out;
        detail::storeChild(out, this->visitTree(t, p));
        return out;
    }

protected:
    template <class T>
    TreePtr copyNode(const std::shared_ptr<T>& t, P p) {
        auto c = std::make_shared<T>(*t);
        if constexpr (std::is_base_of_v<ExpressionTree, T>) c->flags[0] = c->flags[1] = 0;
        if (!copyAttribution_) detail::clearAttribution(*c);
        if constexpr (std::is_base_of_v<AnnotatedTree, T>)
            if (c->docComment) c->docComment = std::make_shared<Comment>(*c->docComment);
        forEachChild(*c, ChildOrder::COPY, [&](auto& child) {
            detail::storeChild(child, this->visitTree(child, p));
            return false;
        });
        return c;
    }

private:
    bool copyAttribution_;
};

// Rebuilds trees in place: each child slot receives the result of transforming it.
template <class P>
class TreeTransformer : public TreeVisitor<TreePtr, P> {
public:
#define VOXC_VISIT(N) \
    TreePtr visit##N(const std::shared_ptr<N##Tree>& t, P p) override { return transformChildren(t, p); }
    VOXC_TREE_VISITS(VOXC_VISIT)
#undef VOXC_VISIT

protected:
    TreePtr transformChildren(const TreePtr& t, P p) {
        forEachChild(*t, ChildOrder::TRANSFORM, [&](auto& child) {
            if (child) detail::storeChild(child, this->visitTree(child, p));
            return false;
        });
        return t;
    }
};

}  // namespace voxc
