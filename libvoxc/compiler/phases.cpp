#include "compiler/phases.h"

#include "parse/tree_source_parser.h"
#include "tree/tree_table.h"

namespace voxc::phases {

std::shared_ptr<CompilationUnitTree> parseSource(const ContextPtr& context, const SourcePtr& source) {
  auto unit = TreeSourceParser(context, source).parseCompilationUnit();
  TreeTable::instance(context)->putUnit(source, unit);
  return unit;
}

// The enter and attribution stages are not part of this library yet: until they are, these phases
// leave the trees as the parser made them.
void enterUnits(const ContextPtr&, const UnitList&) {}
void enterUnit(const ContextPtr&, const std::shared_ptr<CompilationUnitTree>&) {}
void attributeUnits(const ContextPtr&, const UnitList&) {}
void attributeUnit(const ContextPtr&, const std::shared_ptr<CompilationUnitTree>&) {}
void removeSymbolsOfSource(const ContextPtr&, const SourcePtr&, SourceId) {}

}  // namespace voxc::phases
