#pragma once
// The C++ target (the `LINUX` and `WINDOWS` platforms, which write the same files): a program of one
// header and one implementation file per output class over the foundation runtime, started from the
// method "启动方法" of the class "启动类", with the build files around it. Lowering, the reference
// analyzer and the processors are in cxx_tree_lower.h and cxx_processors.h, the files in
// cxx_source_generator.h.
#include "enter/platform_strategy.h"

namespace voxc {

// The method "启动方法" of the class "启动类" (of any package). With `report`, a missing class or method
// is an error ("output.entry.class.not-found", "output.entry.method.not-found").
std::shared_ptr<MethodSymbol> findEntryMethod(const ContextPtr& context, bool report);

class CxxPlatformStrategy : public PlatformStrategy {
public:
    void registerAnnotationProcessors(const ContextPtr& context) override;
    std::unique_ptr<PlatformReferenceAnalyzer> createReferenceAnalyzer(const ContextPtr& context) override;
    std::unique_ptr<PlatformLower> createLower(const ContextPtr& context) override;
    std::unique_ptr<PlatformCodeGenerator> createCodeGenerator(const ContextPtr& context) override;
    // The entry method (the output analysis starts from it).
    SymbolPtr findEntryClass(const ContextPtr& context) override { return findEntryMethod(context, true); }
};

}  // namespace voxc
