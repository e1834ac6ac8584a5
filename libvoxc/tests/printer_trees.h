/*
 * Builds small syntax trees directly in memory and prints them through the generator given as
 * template argument, so the printing of one target can be tested without parsing or lowering a
 * source text. Small helpers make single nodes, with names interned in the context's table, and
 * the two sample methods join them into larger trees that tests for several targets can share. A
 * test passes a tree to print, which hands it to a new generator on the same context and returns
 * the text.
 */
#pragma once
// Trees built by hand, as lowering leaves them, printed by one target generator of the shared printer.
#include <memory>
#include <string>
#include <vector>

#include "backend/target_printer.h"
#include "code/symbol.h"
#include "compiler/context_setup.h"
#include "util/name_table.h"
#include "util/options.h"

namespace voxc::test {

template <class Generator>
struct PrinterTrees {
    // The interned names and the generator in print both come from this one context, so they share
    // its tables.
    ContextPtr context = Context::create(std::make_shared<Options>());
    std::shared_ptr<NameTable> names;
    PrinterTrees() {
        // The set-up comes before the first table is fetched, so that NameTable::instance meets a
        // finished context.
        setUpContext(context);
        names = NameTable::instance(context);
    }
    template <class T>
    std::shared_ptr<T> make() {
        return std::make_shared<T>();
    }
    // Leaves symbol and type unset, so a printer has only the name to go by; sampleStatements
    // fills both in itself for the loop variable.
    std::shared_ptr<IdentifierTree> id(const std::string& name) {
        auto t = make<IdentifierTree>();
        t->name = names->intern(name);
        return t;
    }
    ExprPtr lit(ConstValue v) {
        auto t = make<LiteralTree>();
        t->value = std::move(v);
        return t;
    }
    ExprPtr binary(TokenKind op, ExprPtr l, ExprPtr r) {
        auto t = make<BinaryTree>();
        t->op = int32_t(op);
        t->left = std::move(l);
        t->right = std::move(r);
        return t;
    }
    ExprPtr call(const std::string& callee, std::vector<ExprPtr> args = {}) {
        auto t = make<MethodInvokeTree>();
        t->callee = id(callee);
        t->arguments = std::move(args);
        return t;
    }
    // Break and continue go through here as well: their trees are expressions, while a block takes
    // statements.
    StmtPtr stmt(ExprPtr e) {
        auto t = make<ExpressionStatementTree>();
        t->expression = std::move(e);
        return t;
    }
    std::shared_ptr<BlockTree> block(std::vector<StmtPtr> statements) {
        auto t = make<BlockTree>();
        t->statements = std::move(statements);
        return t;
    }
    ExprPtr unary(TokenKind op, ExprPtr e) {
        auto u = make<UnaryTree>();
        u->op = int32_t(op);
        u->operand = std::move(e);
        return u;
    }

    // Forms every target prints, each test with its own expected texts.
    struct Expressions {
        ExprPtr binary, negated, parens, access, assign, multi, call;
    };
    Expressions sampleExpressions() {
        Expressions e;
        // The remainder is the right operand of the AND with no ParensTree around it, so any
        // grouping in the text is the printer's own decision.
        e.binary = binary(TokenKind::AND, id("甲"), binary(TokenKind::PERCENT, id("乙"), id("丙")));
        // Two minus signs printed side by side would read as a decrement in C-like languages, so
        // this shows how the printer keeps them apart.
        e.negated = unary(TokenKind::MINUS, unary(TokenKind::MINUS, id("甲")));
        auto p = make<ParensTree>();
        p->expression = binary(TokenKind::OR, id("甲"), id("乙"));
        e.parens = p;
        auto a = make<ArrayAccessTree>();
        a->array = id("表");
        a->index = lit(ConstValue::ofInt(2));
        e.access = a;
        auto assign = make<AssignTree>();
        assign->target = id("甲");
        // The constant already holds its backslashes, one before each quote; a printer that
        // escaped the text again would double them.
        assign->value = lit(ConstValue::ofText("\\\"已转义\\\""));
        e.assign = assign;
        auto m = make<MultiExprTree>();
        m->expressions = {id("甲"), id("乙")};
        e.multi = m;
        e.call = call("做", {id("甲"), lit(ConstValue::ofInt(0))});
        return e;
    }
    struct Statements {
        // if 甲 … else if 乙 … else break; for i from 0 below n; for each 项 (typed as given) of 表; a switch
        // with two labels on one case and a default; a while loop around embedded code whose lines are
        // indented by 0 and 4, the second with a reference to the object.
        StmtPtr chain, loop, each, choice, code;
    };
    Statements sampleStatements(const TypePtr& elementType) {
        Statements s;
        auto inner = make<IfTree>();
        inner->condition = id("乙");
        inner->thenBlock = block({stmt(call("二"))});
        inner->elsePart = block({stmt(make<BreakTree>())});
        auto chain = make<IfTree>();
        chain->condition = id("甲");
        chain->thenBlock = block({stmt(call("一"))});
        // The inner if is the else part itself, with no block around it, so a printer can join the
        // two as else if.
        chain->elsePart = inner;
        s.chain = chain;

        auto loop = make<ForLoopTree>();
        loop->variable = id("i");
        loop->from = lit(ConstValue::ofInt(0));
        loop->to = id("n");
        loop->step = lit(ConstValue::ofInt(1));
        loop->body = block({stmt(make<ContinueTree>())});
        s.loop = loop;

        auto each = make<ForEachTree>();
        auto item = id("项");
        // The type goes on both the symbol and the identifier, so a printer finds it whichever of
        // the two it asks.
        auto v = std::make_shared<VarSymbol>();
        v->name = item->name;
        v->outputName = "项";
        v->type = elementType;
        item->symbol = v;
        item->type = elementType;
        each->first = item;
        each->iterated = id("表");
        each->body = block({});
        s.each = each;

        auto first = make<CaseTree>();
        first->conditions = {lit(ConstValue::ofInt(1)), lit(ConstValue::ofInt(2))};
        first->body = block({stmt(call("小"))});
        // The default has no conditions and is held apart from cases, so a printer that walks
        // cases alone would miss it.
        auto otherwise = make<CaseTree>();
        otherwise->body = block({stmt(call("大"))});
        auto choice = make<SwitchTree>();
        choice->selector = id("数");
        choice->cases = {first};
        choice->defaultCase = otherwise;
        s.choice = choice;

        auto code = make<CodeStatementTree>();
        // The first pass makes a line with the single part a(); and the second a line with two
        // parts, b(); and then the reference.
        for (int indent : {0, 4}) {
            auto line = make<CodeSegmentTree>();
            line->indent = indent;
            auto text = make<CodeTextTree>();
            text->text = indent ? "b();" : "a();";
            line->parts = {text};
            if (indent) {
                auto self = make<CodeRefTree>();
                self->refKind = 0;
                line->parts.push_back(self);
            }
            code->segments.push_back(line);
        }
        // Inside a loop body the segments' own indents meet the indentation of the block, so the
        // text shows how the two combine.
        auto loopWhile = make<WhileLoopTree>();
        loopWhile->condition = id("还有");
        loopWhile->body = block({code});
        s.code = loopWhile;
        return s;
    }

    // The dynamic type picks the entry point: a StatementTree goes to statement, anything else to
    // expression. Generator and writer are made anew per call, so nothing they hold carries over
    // to the next print.
    std::string print(const TreePtr& tree) {
        Generator generator(context);
        CodeWriter out;
        if (auto s = std::dynamic_pointer_cast<StatementTree>(tree)) generator.statement(s, out);
        else generator.expression(tree, out);
        std::string text = out.text();
        // Drops one leading line break and no more; a text that starts with two keeps the second.
        return text.starts_with("\n") ? text.substr(1) : text;
    }
};

}  // namespace voxc::test
