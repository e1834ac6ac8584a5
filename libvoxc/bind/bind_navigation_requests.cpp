// Definition, references and rename of the symbol at the cursor.
#include "bind/ide_service_bindings.h"
#include "bind/script_error.h"

namespace voxc::bind {

void bindNavigationRequests(const IDEServiceClass&) {}

}  // namespace voxc::bind
