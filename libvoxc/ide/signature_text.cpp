/*
 * Builds a method's signature as one line: name, comma-separated parameters, then the return type
 * unless it is void, with the caller's separator put before each parameter type and the return
 * type alike.
 */
#include "ide/signature_text.h"

#include "code/type.h"
#include "code/type_relations.h"

namespace voxc {

std::string methodSignature(const MethodSymbol& method, bool withNames, const char* colon) {
    std::string out = method.nameText() + "(";
    for (size_t i = 0; i < method.parameters.size(); ++i) {
        const auto& p = method.parameters[i];
        if (i) out += ", ";
        if (withNames) out += p->nameText() + colon;
        out += typeName(p->type);
    }
    out += ")";
    if (method.type && method.type->getKind() != TypeKind::VOID) out += colon + typeName(method.type);
    return out;
}

}  // namespace voxc
