/*
 * Builds small syntax trees without a parser and prints them with a generator chosen by the
 * caller. Identifiers and literals go into expressions, these into statements, and statements into
 * blocks, branches and loops; print() then takes the finished tree and returns its text. Names and
 * generators share the one context of the object, so a tree should be printed by the object that
 * built it.
 */
#pragma once
// Trees built by hand, as lowering leaves them, for the tests of the target printers' forms.
#include <memory>
#include <string>
#include <vector>

#include "backend/target_printer.h"
#include "compiler/context_setup.h"
#include "util/name_table.h"
#include "util/options.h"

namespace voxc {

// The context is created by its member initializer, before the constructor body uses it.
struct Trees {
    ContextPtr context = Context::create(std::make_shared<Options>());
    std::shared_ptr<NameTable> names;
    Trees() {
        // The set-up comes before the name table is fetched, so names refers to the table of a
        // context that is ready for use.
        setUpContext(context);
        names = NameTable::instance(context);
    }
    // Fields the caller does not fill keep the defaults of the tree type; the helpers set just
    // what is visible in them.
    template <class T>
    std::shared_ptr<T> make() {
        return std::make_shared<T>();
    }
    ExprPtr id(const std::string& name) {
        auto t = make<IdentifierTree>();
        t->name = names->intern(name);
        return t;
    }
    ExprPtr lit(ConstValue v) {
        auto t = make<LiteralTree>();
        t->value = std::move(v);
        return t;
    }
    // The tree stores the operator as an integer, hence the cast. Grouping lies in the nesting of
    // the operands alone, as no parenthesis node is made.
    ExprPtr binary(TokenKind op, ExprPtr l, ExprPtr r) {
        auto t = make<BinaryTree>();
        t->op = int32_t(op);
        t->left = std::move(l);
        t->right = std::move(r);
        return t;
    }
    // The callee becomes a plain identifier without a receiver, and without arguments the list is
    // empty.
    ExprPtr call(const std::string& callee, std::vector<ExprPtr> args = {}) {
        auto t = make<MethodInvokeTree>();
        t->callee = id(callee);
        t->arguments = std::move(args);
        return t;
    }
    StmtPtr stmt(ExprPtr e) {
        auto t = make<ExpressionStatementTree>();
        t->expression = std::move(e);
        return t;
    }
    // Returns the concrete block type, so the result can be put straight into a branch or a loop
    // body.
    std::shared_ptr<BlockTree> block(std::vector<StmtPtr> statements) {
        auto t = make<BlockTree>();
        t->statements = std::move(statements);
        return t;
    }
    // 如果 甲 { 一() } 否则如果 乙 { 二() } 否则 { 退出循环 }
    std::shared_ptr<IfTree> elseIfChain() {
        auto inner = make<IfTree>();
        inner->condition = id("乙");
        inner->thenBlock = block({stmt(call("二"))});
        inner->elsePart = block({stmt(make<BreakTree>())});
        auto chain = make<IfTree>();
        chain->condition = id("甲");
        chain->thenBlock = block({stmt(call("一"))});
        // The inner 如果 is the else part itself, with no block around it. That makes this an
        // else-if chain and not an 如果 nested in an else block.
        chain->elsePart = inner;
        return chain;
    }
    // A counted loop over i.
    std::shared_ptr<ForLoopTree> countedLoop(ExprPtr from, ExprPtr to, ExprPtr step, std::vector<StmtPtr> body) {
        // The bounds and the step go into the tree as given; a null step stays null.
        auto loop = make<ForLoopTree>();
        loop->variable = id("i");
        loop->from = std::move(from);
        loop->to = std::move(to);
        loop->step = std::move(step);
        loop->body = block(std::move(body));
        return loop;
    }
    // An embedded code statement of lines of text, each with its own indent.
    std::shared_ptr<CodeStatementTree> code(const std::vector<std::pair<int, std::string>>& lines) {
        auto statement = make<CodeStatementTree>();
        for (const auto& [indent, text] : lines) {
            // Each pair gives one line with a single text part. The indent is kept as a number
            // beside the text and is not written into it.
            auto line = make<CodeSegmentTree>();
            line->indent = indent;
            auto part = make<CodeTextTree>();
            part->text = text;
            line->parts = {part};
            statement->segments.push_back(line);
        }
        return statement;
    }
    // The tree as a target generator prints it, a statement without the line break before it.
    template <class Generator>
    std::string print(const TreePtr& tree) {
        // Generator and writer are new for each call, so neither indentation nor output carries
        // over from an earlier print.
        Generator generator(context);
        CodeWriter out;
        // The run-time type picks the route: whatever is not a statement is printed as an
        // expression.
        if (auto s = std::dynamic_pointer_cast<StatementTree>(tree)) generator.statement(s, out);
        else generator.expression(tree, out);
        std::string text = out.text();
        // Removes one leading line break at most, so "\n\na" would still start with a break.
        return text.starts_with("\n") ? text.substr(1) : text;
    }
};

}  // namespace voxc
