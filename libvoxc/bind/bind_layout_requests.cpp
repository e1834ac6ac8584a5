// The layout requests: reading layout text, and the layout designer's requests (answered for the Android
// target only).
#include "bind/ide_service_bindings.h"
#include "bind/script_error.h"

namespace voxc::bind {
namespace {

KVLParsingResult parseKVLEntity(IDEService& service, const std::string& text) {
    KVLParsingResult result;
    service.parseKVLEntity(text, result);
    return result;
}
// Fills the script's own record, as the request's other callers do.
void supportUIBinding(IDEService& service, const CursorParams& params, UIBindingSupportInfo& info) {
    service.supportUIBinding(params, info);
}
std::string getUIBindings(IDEService& service, const CursorParams& params, KVLSerializeFormat format) {
    return service.getUIBindings(params, format);
}
UIBindingEditResult editUIBindings(IDEService& service, const CursorParams& params, const std::string& newData,
                                   KVLSerializeFormat format) {
    UIBindingEditResult result;
    service.editUIBindings(params, newData, format, result);
    return result;
}
ViewClassInfoResult scanUIClasses(IDEService& service) {
    ViewClassInfoResult result;
    service.scanUIClasses(result);
    return result;
}

}  // namespace

void bindLayoutRequests(const IDEServiceClass& service) {
    service.function("parseKVLEntity", guard<&parseKVLEntity>)
        .function("supportUIBinding", guard<&supportUIBinding>)
        .function("getUIBindings", guard<&getUIBindings>)
        .function("editUIBindings", guard<&editUIBindings>)
        .function("scanUIClasses", guard<&scanUIClasses>);
}

}  // namespace voxc::bind
