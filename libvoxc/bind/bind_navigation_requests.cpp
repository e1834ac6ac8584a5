// Definition, references and rename of the symbol at the cursor.
#include "bind/ide_service_bindings.h"
#include "bind/script_error.h"

namespace voxc::bind {
namespace {

// The result holds a single location, while findReferences returns a list of them.
DefinitionResult findDefinition(IDEService& service, const CursorParams& params) {
    DefinitionResult result;
    service.findDefinition(params, result);
    return result;
}
ReferenceResult findReferences(IDEService& service, const CursorParams& params) {
    ReferenceResult result;
    service.findReferences(params, result);
    return result;
}
// Returns the name, range and kind of a symbol and takes no new name, so a script can call it
// before it asks the user for one.
RenameSymbolInfo prepareRename(IDEService& service, const CursorParams& params) {
    RenameSymbolInfo result;
    service.prepareRename(params, result);
    return result;
}
// The wrapper hands the edits back as a ProjectEdit, grouped by file URI; applying them to the
// texts is left to the caller.
RenameResult rename(IDEService& service, const CursorParams& params, const std::string& newName) {
    RenameResult result;
    service.rename(params, newName, result);
    return result;
}

}  // namespace

void bindNavigationRequests(const IDEServiceClass& service) {
    service.function("findDefinition", guard<&findDefinition>)
        .function("findReferences", guard<&findReferences>)
        .function("prepareRename", guard<&prepareRename>)
        .function("rename", guard<&rename>);
}

}  // namespace voxc::bind
