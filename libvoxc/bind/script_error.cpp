#include "bind/script_error.h"

#include <emscripten/emscripten.h>

// The error object is made now, while the message is in memory; script_errors.js throws it.
EM_JS(void, voxc_set_pending_error, (int outOfRange, const char* message), {
    const text = UTF8ToString(message);
    voxcPendingError = outOfRange ? new RangeError(text) : new Error(text);
});

namespace voxc::bind {

void setPendingError(bool outOfRange, const char* message) { voxc_set_pending_error(outOfRange ? 1 : 0, message); }

}  // namespace voxc::bind
