#pragma once
// Parsing a text in a fresh context, with every diagnostic collected.
#include <memory>
#include <string>

#include "compiler/context_setup.h"
#include "diag/messages.h"
#include "parse/parser.h"
#include "tree/tree_printer.h"
#include "util/context.h"
#include "util/options.h"
#include "util/source.h"

namespace voxc::test {

struct Parsed {
    ContextPtr context;
    std::shared_ptr<MockingDiagnosticHandler> diagnostics = std::make_shared<MockingDiagnosticHandler>();
    std::shared_ptr<CompilationUnitTree> unit;
    std::string sexp() const { return toSExpression(unit); }
};

inline Parsed parse(const std::string& text, bool topLevel = false, const std::string& uri = "file:///p/a.vx") {
    Parsed out;
    auto options = std::make_shared<Options>();
    options->enableTopLevelStmt = topLevel;
    out.context = Context::create(options);
    setUpContext(out.context);
    Messages::instance(out.context)->setHandler(out.diagnostics);
    out.unit = SourceParser(out.context, defineSource(uri, text)).parseCompilationUnit();
    return out;
}

// The body of the first method of the first class.
inline std::string methodBody(const std::string& statements) {
    return "类 甲\n\t方法 乙()\n" + statements + "\n\t结束 方法\n";
}

}  // namespace voxc::test
