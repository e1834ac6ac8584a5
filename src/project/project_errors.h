// Every error text of the project service, written once.
#pragma once

#include <string_view>

namespace vx::project::texts {

inline constexpr std::string_view kFileExists = "文件已存在";
inline constexpr std::string_view kDirectoryExists = "目录已存在";
inline constexpr std::string_view kPathMissing = "路径不存在";
inline constexpr std::string_view kTargetExists = "目标路径已存在";
inline constexpr std::string_view kSourceMissing = "源路径不存在";
inline constexpr std::string_view kCopyIntoItself = "不能将文件夹复制到它自己的子文件夹中";

// Prefixes, followed by ": " and the cause.
inline constexpr std::string_view kCreateDirectoryFailed = "创建目录失败";
inline constexpr std::string_view kCreateFileFailed = "创建文件失败";
inline constexpr std::string_view kDeleteDirectoryFailed = "删除目录失败";
inline constexpr std::string_view kDeleteFileFailed = "删除文件失败";
inline constexpr std::string_view kRenameFailed = "重命名失败";
inline constexpr std::string_view kCopyFileFailed = "复制文件失败";
inline constexpr std::string_view kFileMissing = "文件不存在";
inline constexpr std::string_view kIsDirectory = "路径是目录而非文件";
inline constexpr std::string_view kReadFileFailed = "读取文件失败";
inline constexpr std::string_view kWriteFileFailed = "写入文件失败";
inline constexpr std::string_view kInvalidPath = "路径无效";
inline constexpr std::string_view kReadDirectoryFailed = "读取目录失败";

// Lines on the standard error stream for a source file a scan cannot read.
inline constexpr std::string_view kUnreadableSource = "读取 .vx 文件失败";
inline constexpr std::string_view kUnreadableStdlibSource = "读取基本库 .vx 文件失败";

}  // namespace vx::project::texts
