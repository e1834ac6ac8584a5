#pragma once
// Members that a target's lowering adds to the class being lowered.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tree/tree_maker.h"
#include "util/name_table.h"

namespace voxc {

// A new method, marked for output, entered in the class's scope and appended to its members. It is named
// `outputName` in the output when that is given, else as the mangler names it.
std::shared_ptr<MethodTree> appendMethod(TreeMaker& maker, const std::shared_ptr<ClassTree>& cls,
                                         const std::string& name, const TypePtr& returnType,
                                         std::vector<std::shared_ptr<VariableTree>> parameters,
                                         const std::string& outputName = "");

// The class's own created method ("创建完毕"), or its handler of the object's own created event, which event
// lowering turns into that method. Made when the class has neither, with the output name of the method it
// overrides.
std::shared_ptr<MethodTree> ownCreatedMethod(TreeMaker& maker, const NameTable& names,
                                             const std::shared_ptr<ClassTree>& cls);

// Class-level embedded code at the class's place: one line per entry, with its own indent and its parts.
std::shared_ptr<CodeStatementTree> classCode(const ClassTree& cls,
                                             std::vector<std::pair<int32_t, std::vector<ExprPtr>>> lines);

}  // namespace voxc
