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
    RenameSymbolInfo prepareRename(const CompiledFile& file, const CursorParams& params) const;
    // The new name is taken as it is: neither its syntax nor clashes with other names are examined.
    RenameResult rename(const CompiledFile& file, const CursorParams& params, const std::string& newName) const;
    // What the editor offers at the cursor (ide/smart_enter.h); nothing when the cursor is at no such place.
    SmartEnterResult smartEnter(const CompiledFile& file, const CursorParams& params) const;
};

// The element kind a rename of that symbol reports.
ElementKind renameKindOf(const Symbol& symbol);

}  // namespace voxc
