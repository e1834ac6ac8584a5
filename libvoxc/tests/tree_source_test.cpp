/*
 * Checks the parser that turns a source and its child sources into one compilation unit. The
 * fixture sets the options, creates the context and installs a recording message handler; a test
 * then parses a root source and looks at both the merged tree and the recorded reports. Children
 * join their parent by level, a method into a class and a statement into a method, and what does
 * not fit is reported and left out.
 */
#include <gtest/gtest.h>

#include "parse/tree_source_parser.h"
#include "parse_helpers.h"
#include "util/source_manager.h"

namespace voxc {
namespace {

struct TreeSources {
    std::shared_ptr<Options> options = std::make_shared<Options>();
    ContextPtr context;
    std::shared_ptr<MockingDiagnosticHandler> seen = std::make_shared<MockingDiagnosticHandler>();
    // Both switches are set before the context is created from the options. The handler is
    // installed before any parsing, so that every report of a test lands in seen.
    explicit TreeSources(bool enabled, bool topLevel = false) {
        options->treeSources = enabled;
        options->enableTopLevelStmt = topLevel;
        context = Context::create(options);
        setUpContext(context);
        Messages::instance(context)->setHandler(seen);
    }
    std::shared_ptr<CompilationUnitTree> parse(const SourcePtr& root) {
        // The root is registered with the source manager before the parser runs on it.
        SourceManager::instance(context)->addSources({root});
        return TreeSourceParser(context, root).parseCompilationUnit();
    }
    std::vector<std::string> keysAndMessages() const {
        std::vector<std::string> out;
        // A report without a key comes out with a leading bar, as the message about several
        // classes does below.
        for (auto& d : seen->diagnostics) out.push_back(d.key + "|" + d.message);
        return out;
    }
};

TEST(TreeSourceParser, OrdinarySourceGoesThroughTheFileClass) {
    TreeSources ts(false, true);
    // The variable and the method stand outside any class, so they move into a class named after
    // the file, 工具. The declared class 甲 follows it as the second definition.
    auto unit = ts.parse(defineSource("file:///p/工具.vx", "变量 x = 1\n方法 f()\n结束 方法\n类 甲\n"));
    ASSERT_EQ(unit->definitions.size(), 2u);
    auto fileClass = treeAs<ClassTree>(unit->definitions[0]);
    ASSERT_TRUE(fileClass);
    EXPECT_EQ(fileClass->name->name->toString(), "工具");
    EXPECT_EQ(fileClass->members.size(), 2u);
    EXPECT_EQ(treeAs<ClassTree>(unit->definitions[1])->name->name->toString(), "甲");
    EXPECT_TRUE(ts.seen->diagnostics.empty());
}

TEST(TreeSourceParser, ChildrenAreFatalWhenTreeSourcesAreOff) {
    TreeSources ts(false);
    auto root = std::make_shared<FileSource>("/nonexistent/root.vx");
    root->addChildSource(defineSource("file:///p/child.vx", "方法 f()\n结束 方法\n"));
    // The parse still returns a unit, but an empty one: the fatal report takes the place of any
    // merging.
    auto unit = ts.parse(root);
    ASSERT_EQ(ts.seen->diagnostics.size(), 1u);
    EXPECT_EQ(ts.seen->diagnostics[0].level, kLevelFatal);
    EXPECT_EQ(ts.seen->diagnostics[0].message, "当前环境下不支持树形源文件编译");
    EXPECT_TRUE(unit->definitions.empty());
}

TEST(TreeSourceParser, ChildrenMergeIntoTheParentByLevel) {
    TreeSources ts(true, true);
    auto root = std::make_shared<FileSource>("/p/root.vx");
    // FileSource reads nothing from a missing file; give the root text through a string source tree instead.
    struct TextTree : StringSource {
        using StringSource::StringSource;
        // Keeps the children in the order they were added.
        std::vector<SourcePtr> kids;
        void addChildSource(SourcePtr s) override { kids.push_back(std::move(s)); }
        std::vector<SourcePtr> childSources() const override { return kids; }
    };
    auto parent = std::make_shared<TextTree>("root.vx", "类 甲\n结束 类\n", Uri::fromString("file:///p/root.vx"));
    auto child =
        std::make_shared<TextTree>("c.vx", "方法 f()\n结束 方法\n变量 bad = 1\n", Uri::fromString("file:///p/c.vx"));
    auto grandchild = std::make_shared<TextTree>("g.vx", "x = 1\n", Uri::fromString("file:///p/g.vx"));
    // The tree is built from the bottom up: x = 1 belongs to c.vx and c.vx to root.vx. The method
    // f has no statements of its own, so the one found in its body can only come from the
    // grandchild.
    child->addChildSource(grandchild);
    parent->addChildSource(child);
    auto unit = ts.parse(parent);
    auto cls = treeAs<ClassTree>(unit->definitions.at(0));
    ASSERT_TRUE(cls);
    ASSERT_EQ(cls->members.size(), 1u) << "the method joins, the variable is reported";
    auto method = treeAs<MethodTree>(cls->members[0]);
    ASSERT_TRUE(method);
    EXPECT_EQ(method->body->statements.size(), 1u) << "the grandchild's statement went into the child's method";
    EXPECT_EQ(ts.keysAndMessages(), std::vector<std::string>{"merge.tree.invalid|非法语句"});

    // With two classes in the parent there is no single target for the child's method. It must be
    // dropped with a report, and 甲 must stay empty instead of receiving it as the first class.
    TreeSources two(true, true);
    auto twoClasses = std::make_shared<TextTree>("r.vx", "类 甲\n类 乙\n", Uri::fromString("file:///p/r.vx"));
    twoClasses->addChildSource(defineSource("file:///p/k.vx", "方法 f()\n结束 方法\n"));
    auto u2 = two.parse(twoClasses);
    EXPECT_TRUE(treeAs<ClassTree>(u2->definitions[0])->members.empty());
    EXPECT_EQ(two.keysAndMessages(),
              std::vector<std::string>{
                  "|子编译单元\"/p/k.vx\"要合并到父编译单元\"/p/r.vx\"，但父编译单元存在多个类定义，无法合并"});
}

TEST(TreeSourceParser, OnlyWholeUnits) {
    TreeSources ts(true);
    // Even on an empty source, each entry point for a part of a unit must throw;
    // parseCompilationUnit is the way in.
    TreeSourceParser p(ts.context, defineSource("file:///p/a.vx", ""));
    EXPECT_THROW(p.parseStatement(), std::runtime_error);
    EXPECT_THROW(p.parseExpression(), std::runtime_error);
    EXPECT_THROW(p.parseType(), std::runtime_error);
    EXPECT_THROW(p.parseCode(), std::runtime_error);
}

}  // namespace
}  // namespace voxc
