#pragma once
// The designer build: the layout designer reads and writes the components of a program by their own
// names, so this step keeps those names in the output and forces in the members the designer sets.
#include "util/context.h"

namespace voxc {

// For every class derived from the visual component class "岚枢.组件.可视化组件": the class and its
// package keep their own names, an event declaration is named class + "_" + member, an event handler keeps
// its name, and property writers and methods marked "布局属性" are marked for output. Nothing happens
// when the library has no visual component class.
void prepareForDesigner(const ContextPtr& context);

}  // namespace voxc
