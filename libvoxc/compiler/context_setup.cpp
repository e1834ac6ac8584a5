/*
 * Prepares a context in two layers: setUpContext settles the options and asks each component for
 * its instance in a fixed order, and setUpCompiler adds the annotation processors on top. All
 * results live in the context, so the functions keep no state themselves.
 */
#include "compiler/context_setup.h"

#include "annotate/annotation_manager.h"
#include "attr/component_bindings.h"
#include "backend/stable_names.h"
#include "code/name_mangler.h"
#include "code/symbol_table.h"
#include "compiler/platform_factory.h"
#include "diag/messages.h"
#include "enter/enter.h"
#include "enter/target_output.h"
#include "tree/tree_api.h"
#include "tree/tree_table.h"
#include "util/file_searcher.h"
#include "util/name_table.h"
#include "util/options.h"
#include "util/source_manager.h"

namespace voxc {

void setUpContext(const ContextPtr& context) {
    auto options = Options::instance(context);
    if (options->packageName.empty()) options->packageName = kDefaultPackageName;
    // The two switches are opposites, derived again from the debug option on each run, so values
    // set earlier under these keys are overwritten.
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
    // Asked before NameMangler::instance makes one; asked afterwards, it would find a mangler
    // every time and the stable names would never load.
    const bool newMangler = !context->lookup<NameMangler>();
    NameMangler::instance(context);
    AnnotationManager::instance(context);
    TreeApi::instance(context);
    SymbolApi::instance(context);
    DependencyResolver::instance(context);
    TargetOutput::instance(context);
    Enter::instance(context);
    // A strategy already in the context is kept. A new one needs the TargetOutput and
    // DependencyResolver made above.
    if (!PlatformStrategy::find(context)) createPlatformStrategy(context);
    if (newMangler) loadStableNames(context);
}

std::shared_ptr<PlatformStrategy> setUpCompiler(const ContextPtr& context) {
    setUpContext(context);
    auto strategy = PlatformStrategy::find(context);
    // The generic processors that build on attribution; the annotation manager has the others.
    registerViewPropertiesProcessor(*AnnotationManager::instance(context), context);
    strategy->registerAnnotationProcessors(context);
    return strategy;
}

}  // namespace voxc
