#pragma once
// Go to definition: where the symbol under the cursor was declared.
#include "ide/ide_provider_base.h"
#include "ide/ide_records.h"

namespace voxc {

class IDEDefinitionProvider : public IDEProviderBase {
public:
    using IDEProviderBase::IDEProviderBase;
    // `root`: the cursor's file, just recompiled.
    void findDefinition(const std::shared_ptr<CompilationUnitTree>& root, const CursorParams& params,
                        DefinitionResult& result);
};

}  // namespace voxc
