#pragma once
// What attribution leaves on trees for lowering: the implicit conversions of values and the arguments
// an invocation needs beyond the written ones. The trees hold them in typed slots (tree/tree.h), so they
// live below the trees, beside the symbols and types they name.
#include <cstdint>
#include <memory>
#include <vector>

#include "code/symbol.h"
#include "code/type.h"

namespace voxc {

enum ConversionKind : int32_t {
    CONVERSION_NONE = 0,
    ARGUMENT_DEFAULT = 1,      // the parameter's default value
    ARGUMENT_FIRST_AUTO = 2,   // `symbol` inserted before the first written argument
    ARGUMENT_LAST_AUTO = 3,    // `symbol` inserted after the last written argument
    CONVERSION_DOWNCAST = 4,   // narrowing cast to `type`
    CONVERSION_METHOD = 5,     // call the source class's implicit-conversion method `symbol`
    CONVERSION_CONSTRUCT = 6,  // call the target class's "=" method `symbol` with the multi-expression's values
    CONVERSION_WRAP = 7,       // the value stands for an object of `symbol` (a class)
};

struct Conversion {
    int32_t kind = CONVERSION_NONE;
    TypePtr type;
    SymbolPtr symbol;
};
using ConversionPtr = std::shared_ptr<Conversion>;

// On a method invocation (`MethodInvokeTree::conversions`): one entry per parameter position; an
// entry of kind CONVERSION_NONE means the written argument is passed as it is.
struct InvocationRecord {
    std::vector<Conversion> arguments;
};

// On an assignment (`AssignTree::record`): the property writer or "[]=" method the assignment calls,
// and the conversion of the value.
struct AssignRecord {
    SymbolPtr writer;
    Conversion conversion;
};

}  // namespace voxc
