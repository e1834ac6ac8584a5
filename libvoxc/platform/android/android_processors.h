#pragma once
// The annotations of the 岚枢 Android library that the Android target registers.
#include "util/context.h"

namespace voxc {

class AnnotationManager;

// "导入Java", "附加清单.组件属性" and "附加清单.组件配置": each records its text on the annotated class,
// method or variable, where the reference analysis and the Java generator read it.
void registerAndroidProcessors(AnnotationManager& manager, const ContextPtr& context);

}  // namespace voxc
