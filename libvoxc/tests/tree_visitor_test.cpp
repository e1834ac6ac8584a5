/*
 * Checks the visitors that walk, search, copy and transform a syntax tree, and the table that
 * holds units and classes. Most tests parse a short text, run a small visitor subclass over it and
 * compare what the visitor recorded or returned. The subclasses show how to extend each base: an
 * override does its own work and calls the base method when the children are to be visited too.
 * The table test uses empty trees, because only their identity and source matter there.
 */
#include <gtest/gtest.h>

#include "parse_helpers.h"
#include "tree/tree_table.h"
#include "tree/tree_visitor.h"

namespace voxc {
namespace {
using test::parse;

// Records the kind of every tree it enters.
class KindWalker : public TreeWalker<int> {
public:
    std::vector<TreeKind> seen;
    void visitTree_(const TreePtr& t) { seen.push_back(t->getKind()); }
// Defines one override for a tree kind N. It records the kind before it calls the base method, so
// parents come before their children in seen.
#define VOXC_REC(N)                                                    \
    void visit##N(const std::shared_ptr<N##Tree>& t, int p) override { \
        seen.push_back(t->getKind());                                  \
        TreeWalker<int>::visit##N(t, p);                               \
    }
    // Expands the macro over the list of tree kinds, so a kind added to that list is recorded
    // without a change here.
    VOXC_TREE_VISITS(VOXC_REC)
#undef VOXC_REC
};

TEST(TreeWalker, VisitsChildrenInOrderAndSkipsNulls) {
    auto parsed = parse(test::methodBody("如果 a + 1 则\nf(b)\n结束 如果"));
    KindWalker walker;
    walker.visitTree(parsed.unit, 0);
    using T = TreeKind;
    // The order follows the source: the first BLOCK is the method body, then come the condition a
    // + 1 as BINARY, IDENTIFIER and LITERAL, the block of the branch, and f(b) as a call with the
    // identifiers f and b.
    std::vector<T> expected = {T::COMPILATION_UNIT, T::CLASS,      T::METHOD,    T::BLOCK, T::IF,
                               T::BINARY,           T::IDENTIFIER, T::LITERAL,   T::BLOCK, T::EXPRESSION_STATEMENT,
                               T::METHOD_INVOKE,    T::IDENTIFIER, T::IDENTIFIER};
    EXPECT_EQ(walker.seen, expected) << "the missing else-part is not visited";
    KindWalker none;
    none.visitTree(nullptr, 0);
    EXPECT_TRUE(none.seen.empty());
}

TEST(TreeWalker, UnknownKindThrows) {
    struct Strange : ExpressionTree {
        // 42 stands for a kind the visitor has no case for. The walk must throw there and not skip
        // the node silently.
        TreeKind getKind() const override { return static_cast<TreeKind>(42); }
    };
    KindWalker walker;
    EXPECT_THROW(walker.visitTree(std::make_shared<Strange>(), 0), std::runtime_error);
}

// Remembers the path of every method it meets.
class MethodPaths : public TreePathScanner<int, int> {
public:
    std::vector<TreePathPtr> paths;
    // The path is taken before descending, while the method is still the leaf. The result is
    // whatever the children gave plus one for this method.
    int visitMethod(const std::shared_ptr<MethodTree>& t, int p) override {
        paths.push_back(currentPath());
        return TreePathScanner<int, int>::visitMethod(t, p) + 1;
    }
    // Adds up the results of siblings, so the scan of the whole unit returns the number of
    // methods: 1 for 一 and 1 for 二 make 2.
    int reduce(int next, int acc) override { return next + acc; }
};

TEST(TreePathScanner, PathsChainToTheUnitAndResultsFold) {
    auto parsed = parse("类 甲\n方法 一()\n如果 真 则\n结束 如果\n结束 方法\n方法 二()\n结束 方法\n");
    MethodPaths scanner;
    int methods = scanner.scan(parsed.unit, 0);
    EXPECT_EQ(methods, 2);
    ASSERT_EQ(scanner.paths.size(), 2u);
    // The chain from the second method goes up through the class to the unit and ends in null. The
    // if statement inside the first method must leave nothing behind in it.
    const auto& second = scanner.paths[1];
    EXPECT_EQ(second->leaf()->getKind(), TreeKind::METHOD);
    ASSERT_TRUE(second->parent());
    EXPECT_EQ(second->parent()->leaf()->getKind(), TreeKind::CLASS);
    ASSERT_TRUE(second->parent()->parent());
    EXPECT_EQ(second->parent()->parent()->leaf(), parsed.unit);
    EXPECT_EQ(second->parent()->parent()->parent(), nullptr);
    EXPECT_EQ(second->unit(), parsed.unit);
    EXPECT_EQ(second->self(), second);
    EXPECT_EQ(scanner.currentPath(), nullptr) << "restored after the scan";
}

// Finds the first identifier and counts what it visited.
class FirstIdentifier : public TreePathSearcher<std::string, int> {
public:
    int visited = 0;
    // Returning a value ends the search at once, while an empty optional, as visitLiteral gives,
    // lets it go on to the next tree.
    std::optional<std::string> visitIdentifier(const std::shared_ptr<IdentifierTree>& t, int) override {
        ++visited;
        return t->name->toString();
    }
    std::optional<std::string> visitLiteral(const std::shared_ptr<LiteralTree>&, int) override {
        ++visited;
        return std::nullopt;
    }
};

TEST(TreeSearcher, StopsAtTheFirstHit) {
    auto parsed = parse(test::methodBody("f(1, 2, x, y, z)"));
    FirstIdentifier searcher;
    auto found = searcher.visitTree(parsed.unit, 0);
    ASSERT_TRUE(found);
    EXPECT_EQ(*found, "f") << "the callee comes before the arguments";
    // A search that did not stop would have counted six trees: f, 1, 2, x, y and z.
    EXPECT_EQ(searcher.visited, 1);
    // Steps down from the unit to the class, its method, the first statement and the call inside
    // it, to start a search from one argument alone.
    auto call = treeAs<MethodInvokeTree>(
        treeAs<ExpressionStatementTree>(
            treeAs<MethodTree>(treeAs<ClassTree>(parsed.unit->definitions[0])->members[0])->body->statements[0])
            ->expression);
    ASSERT_TRUE(call);
    FirstIdentifier args;
    // Index 2 is the third argument, x, after the literals 1 and 2.
    auto arg = args.visitTree(call->arguments[2], 0);
    EXPECT_EQ(*arg, "x");
    EXPECT_FALSE(FirstIdentifier().visitTree(nullptr, 0));
}

TEST(TreeCopier, DeepCopiesAndDropsAttributionUnlessAsked) {
    auto parsed = parse(test::methodBody("x = a + 1"));
    auto cls = treeAs<ClassTree>(parsed.unit->definitions[0]);
    auto assign = treeAs<AssignTree>(
        treeAs<ExpressionStatementTree>(treeAs<MethodTree>(cls->members[0])->body->statements[0])->expression);
    auto bin = treeAs<BinaryTree>(assign->value);
    ASSERT_TRUE(bin);
    // The test compares only this pointer's address and never uses the object as a Type. The
    // deleter casts back to int because that is what was allocated.
    auto fakeType =
        std::shared_ptr<Type>(reinterpret_cast<Type*>(new int(0)), [](Type* p) { delete reinterpret_cast<int*>(p); });
    bin->type = fakeType;
    // The type and the flag are set by hand, since parsing alone does not fill in the type. The
    // plain copy must come out without either of them.
    bin->flags[0] = 1;

    TreeCopier<int> copier;
    auto copy = copier.copy(bin, 0);
    ASSERT_TRUE(copy);
    EXPECT_NE(copy, bin);
    EXPECT_EQ(copy->op, bin->op);
    EXPECT_EQ(copy->range(), bin->range());
    EXPECT_EQ(copy->source, bin->source);
    EXPECT_EQ(copy->type, nullptr);
    EXPECT_EQ(copy->flags[0], 0);
    EXPECT_NE(copy->left, bin->left) << "children are copied, not shared";
    EXPECT_EQ(toSExpression(copy), toSExpression(bin));

    TreeCopier<int> withTypes(true);
    // With the switch on, the copy refers to the same type object; types are shared even though
    // trees are copied.
    EXPECT_EQ(withTypes.copy(bin, 0)->type, fakeType);

    auto unitCopy = copier.copy(parsed.unit, 0);
    EXPECT_EQ(toSExpression(unitCopy), parsed.sexp());
    auto clsCopy = treeAs<ClassTree>(unitCopy->definitions[0]);
    EXPECT_NE(clsCopy->name, cls->name) << "declared names are copied too";
}

// Replaces every literal 1 by 2, in place.
class OneToTwo : public TreeTransformer<int> {
public:
    TreePtr visitLiteral(const std::shared_ptr<LiteralTree>& t, int) override {
        if (t->value.integer != 1) return t;
        // Changes a copy and returns it, so the old literal keeps its value and the parent is made
        // to point to the new node. Returning t itself, as above, leaves the child as it is.
        auto two = std::make_shared<LiteralTree>(*t);
        two->value = ConstValue::ofInt(2);
        return two;
    }
};

TEST(TreeTransformer, ReplacesChildrenInPlace) {
    auto parsed = parse(test::methodBody("x = 1 + f(1, 3)"));
    OneToTwo t;
    // The root comes back as the same object; only the literals below it are exchanged. 1 + f(1,
    // 3) becomes 2 + f(2, 3), and the 3 is untouched.
    EXPECT_EQ(t.visitTree(parsed.unit, 0), parsed.unit);
    EXPECT_NE(parsed.sexp().find("(= x (+ 2 (call f 2 3)))"), std::string::npos) << parsed.sexp();
}

TEST(TreeTable, UnitsReplaceAndRemoveWithTheirClasses) {
    auto context = Context::create(std::make_shared<Options>());
    setUpContext(context);
    auto table = TreeTable::instance(context);
    auto a = defineSource("file:///p/a.vx", "");
    auto b = defineSource("file:///p/b.vx", "");
    auto u1 = std::make_shared<CompilationUnitTree>(), u2 = std::make_shared<CompilationUnitTree>();
    table->putUnit(a, u1);
    table->putUnit(b, std::make_shared<CompilationUnitTree>());
    // A second source object with the URI of a. Units are matched by URI, so this replaces the
    // first entry instead of adding a third.
    table->putUnit(defineSource("file:///p/a.vx", "new"), u2);
    ASSERT_EQ(table->units().size(), 2u);
    EXPECT_EQ(table->units()[0].unit, u2) << "replaced in place";
    table->putClass("p.甲", std::make_shared<ClassTree>(), u2);
    table->putClass("p.乙", std::make_shared<ClassTree>(), table->units()[1].unit);
    // The removal writes to standard output, so capturing must start before the call and end right
    // after it.
    testing::internal::CaptureStdout();
    // Removes the unit u2 although it was entered through another source object, and with it the
    // class 甲 that was entered for that unit. 乙 belongs to the other unit and stays.
    table->removeTreesBySource(a);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out,
              "TreeTable::removeTreesBySource, remove unit: /p/a.vx\n"
              "TreeTable::removeTreesBySource, remove ClassWithUnit: p.甲, path: /p/a.vx\n");
    EXPECT_EQ(table->findClass("p.甲"), nullptr);
    EXPECT_NE(table->findClass("p.乙"), nullptr);
    EXPECT_EQ(table->unitOf(Uri::fromString("file:///p/a.vx")), nullptr);
    EXPECT_EQ(table->getName(), "TreeTable");
}

}  // namespace
}  // namespace voxc
