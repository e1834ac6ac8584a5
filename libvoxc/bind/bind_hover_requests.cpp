// Hover text and signature help.
#include "bind/ide_service_bindings.h"
#include "bind/script_error.h"

namespace voxc::bind {

void bindHoverRequests(const IDEServiceClass&) {}

}  // namespace voxc::bind
