#pragma once
// The annotations of the 岚枢 Android library that the Android target registers, and its value rules.
// The manifest texts are gathered in TargetOutput (permissions, application attributes and elements,
// component settings); the file annotations copy what they name into the output; the theme and text
// annotations fill its styles and texts.
#include "util/context.h"

namespace voxc {

class AnnotationManager;

// Every processor and value rule below.
void registerAndroidProcessors(AnnotationManager& manager, const ContextPtr& context);

// "附加权限", "附加清单", "附加可变清单", "附加清单.全局属性", "附加清单.组件属性", "附加清单.组件配置",
// "附加清单.文件关联", "附加清单.URI关联", "全局应用" and "导入Java".
void registerAndroidManifestProcessors(AnnotationManager& manager, const ContextPtr& context);
// "附加资源", "安卓资源" and its four kinds, "外部Java文件", "外部依赖库" (and "仅用于编译"), "外部动态库".
void registerAndroidFileProcessors(AnnotationManager& manager, const ContextPtr& context);
// "国际化", "窗口主题", "全局主题", "主题配置" and its own annotations.
void registerAndroidThemeProcessors(AnnotationManager& manager, const ContextPtr& context);
// The six rules of resource constants: "@android/drawable", "-xxh", "/string", "/theme", "/anim", "/xml".
void registerAndroidValueRules(AnnotationManager& manager);

}  // namespace voxc
