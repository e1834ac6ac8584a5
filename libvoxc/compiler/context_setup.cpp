#include "compiler/context_setup.h"

#include "annotate/annotation_manager.h"
#include "code/name_mangler.h"
#include "code/symbol_table.h"
#include "diag/messages.h"
#include "enter/enter.h"
#include "enter/platform_strategy.h"
#include "platform/web/html_platform.h"
#include "tree/tree_api.h"
#include "tree/tree_table.h"
#include "util/file_searcher.h"
#include "util/name_table.h"
#include "util/options.h"
#include "util/source_manager.h"

namespace voxc {

namespace {
std::shared_ptr<PlatformStrategy> strategyFor(TargetPlatform platform) {
    switch (platform) {
        case TargetPlatform::HTML: return std::make_shared<HtmlPlatformStrategy>();
        // The Android and C++ strategies are not part of the module yet; their targets check programs
        // with the base hooks.
        default: return std::make_shared<PlatformStrategy>();
    }
}
}  // namespace

void setUpContext(const ContextPtr& context) {
    auto options = Options::instance(context);
    if (options->packageName.empty()) options->packageName = kDefaultPackageName;
    options->compileSwitches[kSwitchDebug] = options->debug;
    options->compileSwitches[kSwitchRelease] = !options->debug;
    // Creation order matters: a component copies what it needs from the ones before it.
    NameTable::instance(context);
    Messages::instance(context);
    SourceManager::instance(context);
    TreeTable::instance(context);
    CompilationUnitMerger::instance(context);
    FileSearcher::instance(context);
    SymbolTable::instance(context);
    NameMangler::instance(context);
    AnnotationManager::instance(context);
    TreeApi::instance(context);
    SymbolApi::instance(context);
    Enter::instance(context);
    if (!PlatformStrategy::find(context)) {
        auto strategy = strategyFor(options->platform);
        context->put<PlatformStrategy>(strategy);
        strategy->registerAnnotationProcessors(context);
    }
}

}  // namespace voxc
