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

struct Trees {
    ContextPtr context = Context::create(std::make_shared<Options>());
    std::shared_ptr<NameTable> names;
    Trees() {
        setUpContext(context);
        names = NameTable::instance(context);
    }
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
    // The tree as a target generator prints it, a statement without the line break before it.
    template <class Generator>
    std::string print(const TreePtr& tree) {
        Generator generator(context);
        CodeWriter out;
        if (auto s = std::dynamic_pointer_cast<StatementTree>(tree)) generator.statement(s, out);
        else generator.expression(tree, out);
        std::string text = out.text();
        return text.starts_with("\n") ? text.substr(1) : text;
    }
};

}  // namespace voxc
