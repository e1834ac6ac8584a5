// The texts the Git commands answer with, all in one place.
#pragma once

#include <string>
#include <string_view>

#include "lib/result.h"

namespace vx::git {

// A library failure as read right after the failing call.
struct LibError {
    std::string message;  // valid UTF-8
    int klass = 0;        // 0: the library recorded no error class
    int code = -1;        // the failed call's negative return code
};

// The message, then "; class=Name (n)" for classes 1..34, then "; code=Name (-n)" for the named codes.
std::string git_error_text(const LibError& e);

// Reads the calling thread's last library error for a call that returned `code`, then clears it, so a
// later failure never reports an older message.
LibError take_last_error(int code);

// The library error text of the call that just returned `code`.
Error lib_error(int code);
// The same after one of the fixed prefixes below.
Error lib_error(std::string_view prefix, int code);

// An error the service raises itself (class 0, code -1): its text is the message alone.
inline LibError own_error(std::string message) { return LibError{std::move(message), 0, -1}; }

namespace text {
inline constexpr std::string_view kOpenRepo = "无法打开 Git 仓库";
inline constexpr std::string_view kInit = "初始化 Git 仓库失败";
inline constexpr std::string_view kNoWorkdir = "无工作目录";
inline constexpr std::string_view kUnknownError = "an unknown git error occurred";
inline constexpr std::string_view kNotUnicode = "only valid unicode paths are accepted on windows";
inline constexpr std::string_view kNulByte = "data contained a nul byte that could not be represented as a string";
inline constexpr std::string_view kCreateBranch = "创建分支失败";
inline constexpr std::string_view kAddRemote = "添加远程仓库失败";
inline constexpr std::string_view kRemoveRemote = "删除远程仓库失败";
inline constexpr std::string_view kNoRemotePull = "没有配置远程仓库";
inline constexpr std::string_view kNoRemotePush = "没有配置远程仓库，请先添加远程仓库";
inline constexpr std::string_view kPullFailed = "执行 git pull 失败";
inline constexpr std::string_view kPushFailed = "执行 git push 失败";
// Names that reach the git program's command line must not read as options.
inline constexpr std::string_view kRemoteIsOption = "远程仓库名称不能以 \"-\" 开头";
inline constexpr std::string_view kBranchIsOption = "分支名称不能以 \"-\" 开头";
// An operation that moves the user's files is not begun when what it does cannot be recorded first (recovery.h).
inline constexpr std::string_view kRecordFailed = "无法记录操作进度";
// "找不到分支 'NAME'": the prefix before a lookup's library error text.
inline std::string branch_not_found(std::string_view name) { return "找不到分支 '" + std::string(name) + "'"; }
}  // namespace text

}  // namespace vx::git
