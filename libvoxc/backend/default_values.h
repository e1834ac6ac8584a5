#pragma once
// The values a variable without initialiser starts with, as the targets' lowering writes them.
#include "code/symbol_table.h"
#include "tree/tree_maker.h"

namespace voxc {

// The literal of a basic type's default (the empty text, zero of each number type, the zero character,
// false); empty for every other type.
ExprPtr basicDefaultLiteral(TreeMaker& maker, const SymbolTable& symbols, const TypePtr& type, const Origin& at);

// The creation of an array of the variable's type, sized as `arrayType` (an array type tree) says.
std::shared_ptr<NewClassTree> arrayCreation(const VariableTree& variable, ExprPtr arrayType);

}  // namespace voxc
