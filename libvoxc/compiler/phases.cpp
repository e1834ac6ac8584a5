/*
 * Runs the front phases by handing trees to the parser, Enter and Attributor of a context. Parsing
 * puts each unit in the tree table, entering comes next and attribution last, while the functions
 * for a single unit, method or field serve recompilation. The only state is what the context's
 * components hold.
 */
#include "compiler/phases.h"

#include "attr/attributor.h"
#include "code/symbol_table.h"
#include "enter/enter.h"
#include "parse/tree_source_parser.h"
#include "tree/tree_table.h"
#include "util/trace.h"

namespace voxc::phases {

std::shared_ptr<CompilationUnitTree> parseSource(const ContextPtr& context, const SourcePtr& source) {
    auto unit = TreeSourceParser(context, source).parseCompilationUnit();
    // The unit is registered whether or not parsing reported errors, so callers must check for
    // errors before they enter it.
    TreeTable::instance(context)->putUnit(source, unit);
    return unit;
}

void enterUnits(const ContextPtr& context, const UnitList& units) { Enter::instance(context)->enterSymbols(units); }
// Calls a separate entry point of Enter; it is not the list form with one element.
void enterUnit(const ContextPtr& context, const std::shared_ptr<CompilationUnitTree>& unit) {
    Enter::instance(context)->enterUnit(unit);
}
void attributeUnits(const ContextPtr& context, const UnitList& units) {
    Attributor::instance(context)->attribute(units);
}
void attributeUnit(const ContextPtr& context, const std::shared_ptr<CompilationUnitTree>& unit) {
    Attributor::instance(context)->attribute(unit);
}
void attributeMethodAgain(const ContextPtr& context, const std::shared_ptr<CompilationUnitTree>& unit,
                          const std::shared_ptr<ClassTree>& cls, const std::shared_ptr<MethodTree>& method) {
    Attributor::instance(context)->attributeMethodAgain(unit, cls, method);
}
void attributeFieldInitializerAgain(const ContextPtr& context, const std::shared_ptr<CompilationUnitTree>& unit,
                                    const std::shared_ptr<ClassTree>& cls, const std::shared_ptr<VariableTree>& field) {
    Attributor::instance(context)->attributeFieldInitializerAgain(unit, cls, field);
}
// Classes are matched by the id alone; the source only supplies the path for the trace.
void removeSymbolsOfSource(const ContextPtr& context, const SourcePtr& source, SourceId id) {
    auto symbols = SymbolTable::instance(context);
    {
        // The trace must come before the removal, because the class names are read from the table
        // that is about to lose them. The inner block also ends the life of log first.
        TraceLines log;
        for (const auto& cls : symbols->allClasses())
            if (cls->origin.source == id)
                log.add("SymbolTable::removeClassBySource, remove class: " + cls->nameText() +
                        ", path: " + source->getPath());
    }
    symbols->removeClassesOfSource(id);
}

}  // namespace voxc::phases
