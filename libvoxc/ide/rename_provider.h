#pragma once
// Rename: the symbol under the cursor, and the edits that give its declaration and every reference
// the new name. The same provider object serves smart enter.
#include <string>

#include "ide/ide_provider_base.h"
#include "ide/ide_records.h"

namespace voxc {

class IDERenameProvider : public IDEProviderBase {
public:
    using IDEProviderBase::IDEProviderBase;
    void prepareRename(const std::shared_ptr<CompilationUnitTree>& root, const CursorParams& params,
                       RenameSymbolInfo& result);
    // The new name is taken as it is: neither its syntax nor clashes with other names are examined.
    void rename(const std::shared_ptr<CompilationUnitTree>& root, const CursorParams& params,
                const std::string& newName, RenameResult& result);
};

// The element kind a rename of that symbol reports.
ElementKind renameKindOf(const Symbol& symbol);

}  // namespace voxc
