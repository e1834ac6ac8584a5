#include "util/context.h"

#include "annotate/annotation_manager.h"
#include "backend/name_mangler.h"
#include "backend/platform_strategy.h"
#include "code/symbol_table.h"
#include "enter/enter.h"
#include "diag/messages.h"
#include "tree/tree_api.h"
#include "tree/tree_table.h"
#include "util/file_searcher.h"
#include "util/name_table.h"
#include "util/options.h"
#include "util/source_manager.h"

namespace voxc {

ContextPtr Context::create(std::shared_ptr<Options> options) {
    ContextPtr context(new Context());
    context->put<Options>(options ? std::move(options) : std::make_shared<Options>());
    return context;
}

std::shared_ptr<Options> Options::instance(const ContextPtr& context) { return Context::instance<Options>(context); }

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
    if (!PlatformStrategy::find(context)) PlatformStrategy::instance(context)->registerAnnotationProcessors(context);
}

}  // namespace voxc
