#pragma once
// "组件配置", the layout annotation of component variables that every target knows (the layout designer
// reads and writes it): root or parent layout, and a brace block of properties. It records a component
// binding of the variable's class in the tree table: the methods that set its properties and the
// statements that apply them, which a target that builds user interfaces places after the window or
// component has created its components. Targets add their own layout annotations on the same recorder.
#include <memory>
#include <string>
#include <vector>

#include "annotate/annotation_processor.h"
#include "code/symbol_table.h"
#include "tree/tree_maker.h"
#include "tree/tree_table.h"
#include "util/context.h"

namespace voxc {

class AnnotationManager;

// The class of a component variable's type: a plain or template class type's, else none.
inline std::shared_ptr<ClassSymbol> componentClassOf(const TypePtr& type) {
    return typeAs<ClassType>(type) ? classOf(type) : nullptr;
}

// One property a layout annotation sets, as written: a layout property's name starts with "$", and a
// text keeps its escapes as the source has them.
struct WrittenProperty {
    NamePtr name;
    ConstValue value;
    bool longString = false;  // a text written "[[…]]"
    Range range;              // where a value that does not fit is reported
};

// The steps both annotations share once they know the variable's place in the layout.
class ComponentBindingRecorder {
public:
    explicit ComponentBindingRecorder(const ContextPtr& context);

    // Finds the method of each property (a setter of the component's class or its bases; for a layout
    // property a two-parameter method of the parent's class or its bases) and records the binding. A
    // property without its method, or a value its method does not take, is reported and nothing is
    // recorded. Answers whether the binding was recorded.
    bool record(const VariableTree& variable, const AnnotationTree& annotation,
                const std::shared_ptr<ClassSymbol>& component, bool root, const std::shared_ptr<VarSymbol>& parent,
                const std::vector<WrittenProperty>& properties);

private:
    SymbolPtr layoutMethod(const std::shared_ptr<VarSymbol>& parent, const NamePtr& name) const;
    SymbolPtr setter(const std::shared_ptr<ClassSymbol>& component, const NamePtr& name) const;

    std::weak_ptr<Context> context_;  // the annotation manager holds the processors, and so this
    std::shared_ptr<NameTable> names_;
    std::shared_ptr<TreeTable> trees_;
    TreeMaker maker_;
};

// What both annotations share: they run with attribution, on member variables, and record through the
// recorder.
class LayoutAnnotationProcessor : public AnnotationProcessor {
public:
    LayoutAnnotationProcessor(const ContextPtr& context, std::vector<AnnotationParameter> parameters);
    int32_t phase() const override { return PHASE_ATTRIBUTE; }
    uint64_t levels() const override { return LEVEL_VARIABLE; }
    const std::vector<AnnotationParameter>& parameters() const override { return parameters_; }

protected:
    std::shared_ptr<NameTable> names_;
    ComponentBindingRecorder recorder_;

private:
    std::vector<AnnotationParameter> parameters_;
};

// "组件配置": 根布局 (truth value), 父布局 (a member variable of a layout class), a brace block of properties.
class ViewPropertiesProcessor : public LayoutAnnotationProcessor {
public:
    explicit ViewPropertiesProcessor(const ContextPtr& context);
    int32_t process(const std::shared_ptr<AnnotatedTree>& declaration, AnnotationArgumentMap& arguments,
                    const ContextPtr& context) override;
};

// Registers "组件配置".
void registerViewPropertiesProcessor(AnnotationManager& manager, const ContextPtr& context);

}  // namespace voxc
