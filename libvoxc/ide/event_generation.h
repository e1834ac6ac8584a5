#pragma once
// Quick fixes that write event-handler skeletons: for the member variable or the class under the
// cursor, one action per event (or overridable method) that the class does not handle yet.
#include <string>

#include "code/symbol.h"
#include "code/type.h"
#include "ide/ide_provider_base.h"
#include "ide/ide_records.h"
#include "ide/signature_text.h"

namespace voxc {

class SymbolTable;

class IDESourceGeneratingProvider : public IDEProviderBase {
public:
    using IDEProviderBase::IDEProviderBase;
    CodeActionResult generateEvent(const CompiledFile& file, const CursorParams& params) const;
};

// The statement a generated body starts with, by the return type: "返回 0" for numbers, "返回 假" for
// 逻辑型, … and nothing without a return value.
std::string defaultReturnStatement(const SymbolTable& symbols, const TypePtr& returnType);

}  // namespace voxc
