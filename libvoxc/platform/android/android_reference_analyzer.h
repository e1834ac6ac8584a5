#pragma once
// What a member brings along when the output analysis reaches it: its Java imports go to the class whose
// code uses it, its manifest texts to the target output, and its component settings to each activity,
// service or receiver on the way that led to it.
#include <memory>
#include <vector>

#include "code/type_relations.h"
#include "enter/platform_hooks.h"
#include "util/context.h"
#include "util/name_table.h"

namespace voxc {

class AndroidReferenceAnalyzer : public PlatformReferenceAnalyzer {
public:
    explicit AndroidReferenceAnalyzer(const ContextPtr& context);
    // The generated code of windows and components calls their created method, so it is output as a
    // virtual method is, whether or not it was declared one.
    void visitClass(const std::shared_ptr<ClassSymbol>& s, TraceNode& trace) override;
    void visitVar(const std::shared_ptr<VarSymbol>& s, TraceNode& trace) override { receive(s, trace); }
    void visitMethod(const std::shared_ptr<MethodSymbol>& s, TraceNode& trace) override { receive(s, trace); }

private:
    void receive(const SymbolPtr& member, const TraceNode& trace);
    // Whether the symbol is a class whose objects are manifest components.
    bool isManifestComponent(const SymbolPtr& symbol);

    std::shared_ptr<NameTable> names_;
    std::shared_ptr<TargetOutput> output_;
    std::vector<TypePtr> componentTypes_;  // 安卓窗口, 服务, 广播接收器
    std::vector<TypePtr> createdCallers_;  // 窗口, 窗口组件
    TypeComparator types_;
};

}  // namespace voxc
