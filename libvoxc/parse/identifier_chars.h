#pragma once
// Whether a code point may start or continue an identifier (the lexer's own classes).
#include <cstdint>

namespace voxc {

bool isIdentifierStart(uint32_t codePoint);
bool isIdentifierPart(uint32_t codePoint);

}  // namespace voxc
