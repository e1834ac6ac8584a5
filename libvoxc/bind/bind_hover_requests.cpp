// Hover text and signature help.
#include "bind/ide_service_bindings.h"
#include "bind/script_error.h"

namespace voxc::bind {
namespace {

// If the service writes nothing, the script still gets a default-constructed record instead of
// null.
MarkupContent hover(IDEService& service, const CursorParams& params) {
    MarkupContent result;
    service.hover(params, result);
    return result;
}
// Needs its own parameter record, which adds the trigger character to the cursor's fields.
SignatureHelpResult signatureHelp(IDEService& service, const SignatureHelpParams& params) {
    SignatureHelpResult result;
    service.signatureHelp(params, result);
    return result;
}

}  // namespace

void bindHoverRequests(const IDEServiceClass& service) {
    service.function("hover", guard<&hover>).function("signatureHelp", guard<&signatureHelp>);
}

}  // namespace voxc::bind
