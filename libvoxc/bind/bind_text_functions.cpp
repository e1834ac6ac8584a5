// The IDE service's static text functions, which need no compilation.
#include <string>

#include "bind/ide_service_bindings.h"
#include "bind/script_error.h"
#include "ide/static_functions.h"

namespace voxc::bind {
namespace {

std::string formatText(std::string text) { return IDEStaticFunctions::formatText(text); }
std::string newLine(std::string text, Position position) { return IDEStaticFunctions::newLine(text, position); }
int32_t indentAdvance(std::string lineText, uint32_t column) {
    return IDEStaticFunctions::indentAdvance(lineText, int(column));
}

}  // namespace

// These become static members of the bound IDEService, so a script needs no service object to call
// them. Should one throw, `guard` returns an empty string, or 0 for indentAdvance, and leaves the
// error pending.
void bindTextFunctions(const IDEServiceClass& service) {
    service.class_function("formatText", guard<&formatText>)
        .class_function("newLine", guard<&newLine>)
        .class_function("indentAdvance", guard<&indentAdvance>);
}

}  // namespace voxc::bind
