// Completion at the cursor.
#include "bind/ide_service_bindings.h"
#include "bind/script_error.h"

namespace voxc::bind {
namespace {

// The service fills a local record, which is returned by value; the script owns that object and
// frees it with delete().
CompletionResult complete(IDEService& service, const CompletionParams& params) {
    CompletionResult result;
    service.complete(params, result);
    return result;
}

}  // namespace

void bindCompletionRequests(const IDEServiceClass& service) { service.function("complete", guard<&complete>); }

}  // namespace voxc::bind
