#pragma once
// Symbol flags. Declaration trees carry the same bits as modifiers; the enter phase copies them over.
#include <cstdint>

namespace voxc {

inline constexpr uint64_t FLAG_STATIC = 1;
inline constexpr uint64_t FLAG_HIDDEN = 4;
inline constexpr uint64_t FLAG_CONSTANT = 8;
inline constexpr uint64_t FLAG_VIRTUAL_METHOD = 16;
// A common method that may serve as an event declaration.
inline constexpr uint64_t FLAG_VIRTUAL_EVENT = 32;
inline constexpr uint64_t FLAG_FORBID_EXTENDS = 64;
inline constexpr uint64_t FLAG_FORBID_NEW = 128;
// One bit, two meanings: a class excluded from output, a method whose body is written "= ...".
inline constexpr uint64_t FLAG_FORBID_OUTPUT = 256;
inline constexpr uint64_t FLAG_ELIDED_BODY = 256;
inline constexpr uint64_t FLAG_GLOBAL_CLASS = 512;
inline constexpr uint64_t FLAG_ALIAS_CLASS = 1024;
inline constexpr uint64_t FLAG_PLATFORM_CODE = 2048;
inline constexpr uint64_t FLAG_DEBUG = 4096;
// A reference variable: no object is created for it automatically.
inline constexpr uint64_t FLAG_NULLABLE_MARK = 8192;
inline constexpr uint64_t FLAG_OPERATOR = 16384;
inline constexpr uint64_t FLAG_IMPLICIT_CAST = 32768;
inline constexpr uint64_t FLAG_AUTO_SUBSCRIBE = 65536;
inline constexpr uint64_t FLAG_ASYNC = 131072;
// Marked 废弃使用: the editor shows the declaration and its uses as deprecated.
inline constexpr uint64_t FLAG_DEPRECATED = 262144;
inline constexpr uint64_t FLAG_FORBID_POINTER = 524288;
inline constexpr uint64_t FLAG_VIEW_PROPERTY = 1048576;
inline constexpr uint64_t FLAG_COMPILE_TIME = 2097152;

}  // namespace voxc
