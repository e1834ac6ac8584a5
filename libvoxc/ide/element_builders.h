#pragma once
// The description of one declaration (class, variable, method or event handler) that the outline,
// the project-wide search and the layout designer show: kind, tags, name, detail and ranges.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "code/symbol.h"
#include "ide/ide_records.h"
#include "tree/tree.h"

namespace voxc {

// STATIC when the symbol is static, then DEPRECATED when it is marked 废弃使用; none without a symbol.
std::vector<ElementTag> elementTagsOf(const SymbolPtr& symbol);

// The element kind of a method by its method kind: GETTER, SETTER, EVENT_DECLARE, else COMMON_METHOD.
ElementKind methodElementKind(int32_t methodKind);

// "按钮1:" for a handler of a named target, "<匿名>" when the target has no name.
std::string eventNamePrefix(const EventTree& event);

// The text name of a declaration tree, empty when it has none.
std::string declaredName(const AnnotatedTree& tree);

// CLASS; detail: the package that holds the class.
ElementInfo classElement(const ClassTree& tree);
// VARIABLE; detail: "名称: 类型".
ElementInfo variableElement(const VariableTree& tree);
// By method kind; detail: the signature "名称(参数: 类型, …): 返回类型".
ElementInfo methodElement(const MethodTree& tree);
// EVENT, named "目标:事件"; detail: the name and "(参数: 类型, …)".
ElementInfo eventElement(const EventTree& tree);

// One of the four builders by the tree's kind; none for any other tree.
std::optional<ElementInfo> buildElement(const TreePtr& tree);

}  // namespace voxc
