#include "compiler/phases.h"

#include "code/symbol_table.h"
#include "enter/enter.h"
#include "parse/tree_source_parser.h"
#include "tree/tree_table.h"
#include "util/trace.h"

namespace voxc::phases {

std::shared_ptr<CompilationUnitTree> parseSource(const ContextPtr& context, const SourcePtr& source) {
  auto unit = TreeSourceParser(context, source).parseCompilationUnit();
  TreeTable::instance(context)->putUnit(source, unit);
  return unit;
}

void enterUnits(const ContextPtr& context, const UnitList& units) { Enter::instance(context)->enterSymbols(units); }
void enterUnit(const ContextPtr& context, const std::shared_ptr<CompilationUnitTree>& unit) {
  Enter::instance(context)->enterUnit(unit);
}
// The attribution stage is not part of this library yet: until it is, this phase leaves the trees as
// the enter phase made them.
void attributeUnits(const ContextPtr&, const UnitList&) {}
void attributeUnit(const ContextPtr&, const std::shared_ptr<CompilationUnitTree>&) {}
void removeSymbolsOfSource(const ContextPtr& context, const SourcePtr& source, SourceId id) {
  auto symbols = SymbolTable::instance(context);
  for (const auto& cls : symbols->allClasses())
    if (cls->origin.source == id)
      traceLine("SymbolTable::removeClassBySource, remove class: " + cls->nameText() + ", path: " + source->getPath());
  symbols->removeClassesOfSource(id);
}

}  // namespace voxc::phases
