#pragma once
// Go to definition: where the symbol under the cursor was declared.
#include "ide/ide_provider_base.h"
#include "ide/ide_records.h"

namespace voxc {

class IDEDefinitionProvider : public IDEProviderBase {
public:
    using IDEProviderBase::IDEProviderBase;
    DefinitionResult findDefinition(const CompiledFile& file, const CursorParams& params) const;
};

}  // namespace voxc
