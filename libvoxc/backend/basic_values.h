#pragma once
// The eight basic types of the language (文本, 整数, 长整数, 单精度小数, 小数, 字节, 字符, 逻辑型) as the
// targets' lowering sees them: which classes they are and the value a variable of one starts with.
#include <memory>

#include "code/symbol_table.h"
#include "tree/tree_maker.h"

namespace voxc {

bool isBasicClass(const SymbolTable& symbols, const std::shared_ptr<ClassSymbol>& cls);

// The literal a variable of a basic type holds before anything is stored in it: the empty text, zero
// of its kind, false. Empty for any other class.
ExprPtr basicDefaultValue(const SymbolTable& symbols, TreeMaker& maker, const std::shared_ptr<ClassSymbol>& cls,
                          const Origin& at);

}  // namespace voxc
