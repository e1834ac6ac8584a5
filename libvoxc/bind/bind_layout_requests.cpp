// The layout requests: reading layout text.
#include "bind/ide_service_bindings.h"
#include "bind/script_error.h"

namespace voxc::bind {
namespace {

KVLParsingResult parseKVLEntity(IDEService& service, const std::string& text) {
    KVLParsingResult result;
    service.parseKVLEntity(text, result);
    return result;
}

}  // namespace

void bindLayoutRequests(const IDEServiceClass& service) { service.function("parseKVLEntity", guard<&parseKVLEntity>); }

}  // namespace voxc::bind
