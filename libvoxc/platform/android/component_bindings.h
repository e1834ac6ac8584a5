#pragma once
// "布局配置", the Android target's layout annotation of component variables: the settings of "组件配置"
// (attr/component_bindings.h) as one text of the layout-configuration syntax (layout_config.h), recorded
// the same way.
#include <memory>

#include "attr/component_bindings.h"

namespace voxc {

// "布局配置": the same settings as one text of the layout-configuration syntax; the variable must be a
// window component and its parent a layout member of the same class.
class LayoutConfigProcessor : public LayoutAnnotationProcessor {
public:
    explicit LayoutConfigProcessor(const ContextPtr& context);
    int32_t process(const std::shared_ptr<AnnotatedTree>& declaration, AnnotationArgumentMap& arguments,
                    const ContextPtr& context) override;
};

// Registers "布局配置".
void registerLayoutConfigProcessor(AnnotationManager& manager, const ContextPtr& context);

}  // namespace voxc
