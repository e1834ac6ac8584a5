// Every error text of the assistant's native commands, written once.
#pragma once

#include <string_view>

namespace vx::ai::texts {

// Prefixes, followed by ": " and the cause.
inline constexpr std::string_view kSaveKeyFailed = "保存 API Key 失败";
inline constexpr std::string_view kReadKeyFailed = "读取 API Key 失败";
inline constexpr std::string_view kDeleteKeyFailed = "删除 API Key 失败";
inline constexpr std::string_view kInvalidProjectPath = "项目路径无效";
inline constexpr std::string_view kInvalidPath = "路径无效";
// Followed by the path as given.
inline constexpr std::string_view kOutsideProject = "路径位于项目之外";

inline constexpr std::string_view kEmptyPresetId = "预设 ID 为空";

}  // namespace vx::ai::texts
