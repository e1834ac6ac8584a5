#pragma once
// The classes and methods a platform's library must declare, looked up by the platform's enter hook into the
// symbol table's platform slots. A missing one is reported as the fatal library error it is.
#include <span>
#include <string_view>

#include "util/context.h"
#include "util/name.h"

namespace voxc {

struct PlatformClassSlot {
    const char* package;
    const char* cls;
};

struct RequiredPlatformMethod {
    const char* cls;
    NamePtr method;
    // Generated code calls it, so it reaches the output even when the program never does.
    bool calledByGeneratedCode;
};

// Fills the slots in order, clearing first what an earlier compilation left (a slot must not outlive a class
// that is gone). A missing class is reported; unless it is `optionalClass` the look-ups end there and the answer
// is false.
bool enterPlatformClasses(const ContextPtr& context, std::span<const PlatformClassSlot> slots,
                          std::string_view optionalClass = {});

// Reports each method its platform class lacks.
void checkPlatformMethods(const ContextPtr& context, std::span<const RequiredPlatformMethod> methods);

}  // namespace voxc
