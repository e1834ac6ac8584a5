// Semantic highlights, the outline of a file and the search of the project's declarations.
#include "bind/ide_service_bindings.h"
#include "bind/script_error.h"

namespace voxc::bind {

void bindElementRequests(const IDEServiceClass&) {}

}  // namespace voxc::bind
