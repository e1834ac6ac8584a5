#pragma once
// The front phases as both compilers run them: the source compiler over every unit of the tree
// table, the IDE service over one recompiled unit. Each phase has exactly one place here, so the two
// never run a phase differently.
#include <memory>
#include <vector>

#include "tree/tree.h"
#include "util/context.h"
#include "util/source.h"

namespace voxc::phases {

using UnitList = std::vector<std::shared_ptr<CompilationUnitTree>>;

// Parses one source (a tree source is merged into one unit) and registers the unit in the tree table.
std::shared_ptr<CompilationUnitTree> parseSource(const ContextPtr& context, const SourcePtr& source);

// Enters the declared symbols of the units.
void enterUnits(const ContextPtr& context, const UnitList& units);
// Both enter steps on one unit that replaces an earlier version of itself.
void enterUnit(const ContextPtr& context, const std::shared_ptr<CompilationUnitTree>& unit);

// Attributes (type-checks) the units.
void attributeUnits(const ContextPtr& context, const UnitList& units);
void attributeUnit(const ContextPtr& context, const std::shared_ptr<CompilationUnitTree>& unit);
// Attributes one method of an attributed class again, once its body was replaced.
void attributeMethodAgain(const ContextPtr& context, const std::shared_ptr<CompilationUnitTree>& unit,
                          const std::shared_ptr<ClassTree>& cls, const std::shared_ptr<MethodTree>& method);
// Attributes the initializer of a field with a declared type again, once it was replaced.
void attributeFieldInitializerAgain(const ContextPtr& context, const std::shared_ptr<CompilationUnitTree>& unit,
                                    const std::shared_ptr<ClassTree>& cls, const std::shared_ptr<VariableTree>& field);

// Forgets what earlier compilations of the source left in the symbol table (its classes).
void removeSymbolsOfSource(const ContextPtr& context, const SourcePtr& source, SourceId id);

}  // namespace voxc::phases
