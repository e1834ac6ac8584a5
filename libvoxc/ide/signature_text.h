#pragma once
// The text of a method's signature, shared by hover, signature help and event generation.
#include <string>

#include "code/symbol.h"

namespace voxc {

// "名称(参数: 类型, …): 返回类型", the parameters as types only when `withNames` is false; no
// ": 返回类型" for a method without a return value. Completion writes `colon` " : " instead.
std::string methodSignature(const MethodSymbol& method, bool withNames, const char* colon = ": ");

}  // namespace voxc
