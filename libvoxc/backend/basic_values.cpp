/*
 * Recognises the basic classes by comparing pointers with the symbol table's own class symbols,
 * and builds the literal each one starts with. Both functions must be given the table the class
 * came from.
 */
#include "backend/basic_values.h"

namespace voxc {

bool isBasicClass(const SymbolTable& s, const std::shared_ptr<ClassSymbol>& cls) {
    // The null test comes first, because a null class would otherwise match a table entry that is
    // unset.
    return cls && (cls == s.textClass || cls == s.intClass || cls == s.longClass || cls == s.floatClass ||
                   cls == s.doubleClass || cls == s.byteClass || cls == s.charClass || cls == s.boolClass);
}

ExprPtr basicDefaultValue(const SymbolTable& s, TreeMaker& maker, const std::shared_ptr<ClassSymbol>& cls,
                          const Origin& at) {
    if (!cls) return nullptr;
    if (cls == s.textClass) return maker.makeLiteral(ConstValue::ofText(""), at);
    // Byte shares the integer constant.
    if (cls == s.intClass || cls == s.byteClass) return maker.makeLiteral(ConstValue::ofInt(0), at);
    if (cls == s.longClass) return maker.makeLiteral(ConstValue::ofLong(0), at);
    if (cls == s.floatClass) return maker.makeLiteral(ConstValue::ofFloat(0), at);
    if (cls == s.doubleClass) return maker.makeLiteral(ConstValue::ofDouble(0), at);
    if (cls == s.charClass) return maker.makeLiteral(ConstValue::ofChar(0), at);
    if (cls == s.boolClass) return maker.makeLiteral(false, at);
    return nullptr;
}

}  // namespace voxc
