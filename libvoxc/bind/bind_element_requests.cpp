// Semantic highlights, the outline of a file and the search of the project's declarations.
#include "bind/ide_service_bindings.h"
#include "bind/script_error.h"

namespace voxc::bind {
namespace {

// Takes a whole file by its URI, so no cursor record is needed.
HighlightResult highlight(IDEService& service, const Uri& uri) {
    HighlightResult result;
    service.highlight(uri, result);
    return result;
}
SourceElementsResult sourceElements(IDEService& service, const Uri& uri) {
    SourceElementsResult result;
    service.sourceElements(uri, result);
    return result;
}
// Searches by keyword instead of by file. A script reads the result through toJson, the only
// method bound on that record.
WorkspaceElementsResult workspaceElements(IDEService& service, const std::string& keyword) {
    WorkspaceElementsResult result;
    service.workspaceElements(keyword, result);
    return result;
}

}  // namespace

// Registering has its effect inside Embind, so a const reference to the class object is enough.
void bindElementRequests(const IDEServiceClass& service) {
    service.function("highlight", guard<&highlight>)
        .function("sourceElements", guard<&sourceElements>)
        .function("workspaceElements", guard<&workspaceElements>);
}

}  // namespace voxc::bind
