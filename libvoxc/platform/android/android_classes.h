#pragma once
// The classes of the 岚枢 Android library that generated code builds on. The enter hook files them in the
// symbol table's platform slots under their class names; the later hooks read them from there.
#include <memory>

#include "code/symbol_table.h"

namespace voxc::android {

inline constexpr const char* kEnvironment = "安卓环境";
inline constexpr const char* kWindowComponent = "窗口组件";
inline constexpr const char* kLayoutComponent = "布局组件";
inline constexpr const char* kCustomComponent = "自定义组件";
inline constexpr const char* kApplication = "应用";
inline constexpr const char* kContainer = "组件容器";
inline constexpr const char* kActivity = "安卓窗口";
inline constexpr const char* kService = "服务";
inline constexpr const char* kReceiver = "广播接收器";
inline constexpr const char* kTextResource = "文本资源";
inline constexpr const char* kThemeResource = "主题资源";
inline constexpr const char* kImageResource = "图片资源";
inline constexpr const char* kWindow = "窗口";

// Members that generated code calls.
inline constexpr const char* kGetEnvironment = "取安卓环境";
inline constexpr const char* kAddComponent = "添加组件";

// The platform class of that name, or empty when the library lacks it.
inline std::shared_ptr<ClassSymbol> platformClass(const SymbolTable& symbols, const char* name) {
    auto it = symbols.platformClasses.find(name);
    return it == symbols.platformClasses.end() ? nullptr : it->second;
}

}  // namespace voxc::android
