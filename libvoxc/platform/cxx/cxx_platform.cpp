/*
 * Connects the C++ target to the rest of the program: the strategy's methods hand out fresh
 * lowering, reference analysis and code generation objects for the given context and register the
 * annotation processors. The lookup of the program's entry method is shared by the strategy and
 * the source generator.
 */
#include "platform/cxx/cxx_platform.h"

#include "annotate/annotation_manager.h"
#include "attr/resolver.h"
#include "code/symbol_table.h"
#include "diag/messages.h"
#include "platform/cxx/cxx_processors.h"
#include "platform/cxx/cxx_source_generator.h"
#include "platform/cxx/cxx_tree_lower.h"
#include "util/name_table.h"
#include "util/options.h"

namespace voxc {

// The class is looked up first, then the method among its members, and null is returned when
// either is missing. `report` affects the message alone, so the source generator can repeat the
// lookup without a second error.
std::shared_ptr<MethodSymbol> findEntryMethod(const ContextPtr& context, bool report) {
    auto names = NameTable::instance(context);
    auto fail = [&](const char* key, const char* name) -> std::shared_ptr<MethodSymbol> {
        // A missing class or method has no place in a source, hence the empty `Uri` and `Range`.
        if (report) reportAt(*Messages::instance(context), Uri{}, Range{}, int32_t(LogLevel::ERROR), key, {name});
        return nullptr;
    };
    const char* className = "启动类";
    const char* methodName = "启动方法";
    const auto& classes = SymbolTable::instance(context)->findClasses(names->intern(className));
    if (classes.empty()) return fail("output.entry.class.not-found", className);
    // If several packages hold a class of this name, the first one found is used.
    auto method = symbolAs<MethodSymbol>(Resolver::instance(context)->findMember(
        classes.front(), names->intern(methodName), Resolver::Filter::COMMON_METHOD));
    if (!method) return fail("output.entry.method.not-found", methodName);
    return method;
}

void CxxPlatformStrategy::registerAnnotationProcessors(const ContextPtr& context) {
    registerCxxProcessors(*AnnotationManager::instance(context), context);
}

std::unique_ptr<PlatformReferenceAnalyzer> CxxPlatformStrategy::createReferenceAnalyzer(const ContextPtr& context) {
    return std::make_unique<CxxReferenceAnalyzer>(context);
}

std::unique_ptr<PlatformLower> CxxPlatformStrategy::createLower(const ContextPtr& context) {
    return std::make_unique<CxxTreeLower>(context);
}

std::unique_ptr<PlatformCodeGenerator> CxxPlatformStrategy::createCodeGenerator(const ContextPtr& context) {
    return std::make_unique<CxxSourceGenerator>(context);
}

}  // namespace voxc
