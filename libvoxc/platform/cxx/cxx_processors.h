#pragma once
// The C++ target's annotations, through which the 岚枢 C++ library brings in its own files: source files
// copied beside the generated ones ("外部源文件"), libraries checked and, in hard mode, copied
// ("外部依赖库"), and headers a declaration needs ("导入头文件"); and the reference analyzer that hands a
// used member's headers to the class whose code uses it.
#include <memory>

#include "enter/platform_hooks.h"
#include "util/context.h"
#include "util/name_table.h"

namespace voxc {

class AnnotationManager;

void registerCxxProcessors(AnnotationManager& manager, const ContextPtr& context);

class CxxReferenceAnalyzer : public PlatformReferenceAnalyzer {
public:
    explicit CxxReferenceAnalyzer(const ContextPtr& context) : names_(NameTable::instance(context)) {}
    void visitVar(const std::shared_ptr<VarSymbol>& s, TraceNode& trace) override { receive(s, trace); }
    void visitMethod(const std::shared_ptr<MethodSymbol>& s, TraceNode& trace) override { receive(s, trace); }

private:
    void receive(const SymbolPtr& member, const TraceNode& trace);
    std::shared_ptr<NameTable> names_;
};

}  // namespace voxc
