// Requests that change the shape of the text: formatting edits, smart input at the cursor and generated
// event handlers.
#include "bind/ide_service_bindings.h"
#include "bind/script_error.h"

namespace voxc::bind {
namespace {

FormattingResult format(IDEService& service, const Uri& uri) {
    FormattingResult result;
    service.format(uri, result);
    return result;
}
SmartEnterResult smartEnter(IDEService& service, const CursorParams& params) {
    SmartEnterResult result;
    service.smartEnter(params, result);
    return result;
}
CodeActionResult generateEvent(IDEService& service, const CursorParams& params) {
    CodeActionResult result;
    service.generateEvent(params, result);
    return result;
}

}  // namespace

void bindEditingRequests(const IDEServiceClass& service) {
    service.function("format", guard<&format>)
        .function("smartEnter", guard<&smartEnter>)
        .function("generateEvent", guard<&generateEvent>);
}

}  // namespace voxc::bind
