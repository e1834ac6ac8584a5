// Completion at the cursor.
#include "bind/ide_service_bindings.h"
#include "bind/script_error.h"

namespace voxc::bind {

void bindCompletionRequests(const IDEServiceClass&) {}

}  // namespace voxc::bind
