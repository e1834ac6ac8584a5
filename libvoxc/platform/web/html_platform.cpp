/*
 * Plugs the web target into the build: the enter hook checks the library's declarations, and the
 * strategy hands out the processors, analyzer, lowering and generator, a new object for each
 * create call. The entry class is found by a fixed name in the package the options give.
 */
#include "platform/web/html_platform.h"

#include "annotate/annotation_manager.h"
#include "code/symbol_table.h"
#include "diag/messages.h"
#include "enter/platform_classes.h"
#include "platform/web/html_tree_lower.h"
#include "platform/web/web_processors.h"
#include "platform/web/web_source_generator.h"
#include "util/name_table.h"
#include "util/options.h"

namespace voxc {

void HtmlPlatformEnter::enterPlatform() {
    // HtmlTreeLower looks up four of these names in the symbol table's platformClasses, so a
    // spelling changed here must be changed there too.
    static const PlatformClassSlot slots[] = {{"岚枢.组件", "可视化组件"},
                                              {"岚枢.组件", "布局组件"},
                                              {"岚枢.组件", "自定义组件"},
                                              {"岚枢.网页", "网页"},
                                              {"岚枢.网页", "组件容器"}};
    // The methods below belong to these classes, so their check is skipped when entering the
    // classes does not succeed.
    if (!enterPlatformClasses(context_, slots)) return;

    auto names = NameTable::instance(context_);
    const RequiredPlatformMethod methods[] = {{"网页", names->created, false},
                                              {"可视化组件", names->created, false},
                                              {"布局组件", names->intern("添加组件"), true}};
    checkPlatformMethods(context_, methods);
}

void HtmlPlatformStrategy::registerAnnotationProcessors(const ContextPtr& context) {
    registerWebProcessors(*AnnotationManager::instance(context), context);
}

std::unique_ptr<PlatformReferenceAnalyzer> HtmlPlatformStrategy::createReferenceAnalyzer(const ContextPtr& context) {
    return std::make_unique<HtmlReferenceAnalyzer>(context);
}

std::unique_ptr<PlatformLower> HtmlPlatformStrategy::createLower(const ContextPtr& context) {
    return std::make_unique<HtmlTreeLower>(context);
}

std::unique_ptr<PlatformCodeGenerator> HtmlPlatformStrategy::createCodeGenerator(const ContextPtr& context) {
    return std::make_unique<WebSourceGenerator>(context);
}

SymbolPtr HtmlPlatformStrategy::findEntryClass(const ContextPtr& context) {
    auto names = NameTable::instance(context);
    const char* entryName = "启动页";
    auto entry = SymbolTable::instance(context)->findClass(names->intern(Options::instance(context)->packageName),
                                                           names->intern(entryName));
    if (!entry) {
        // The report carries an empty source and range because a missing class has no place in the
        // code; the caller gets null.
        reportAt(*Messages::instance(context), Uri{}, Range{}, int32_t(LogLevel::ERROR), "output.entry.class.not-found",
                 {entryName});
        return nullptr;
    }
    // This changes the shared symbol itself, so code that reads the class's output name afterwards
    // sees "index".
    entry->outputName = "index";
    return entry;
}

}  // namespace voxc
