/*
 * Runs the output steps in an order that matters: the folder must exist before anything is
 * written, and the resources of the value output rules come before the generated classes.
 */
#include "backend/platform_output.h"

#include <vector>

#include "annotate/annotation_manager.h"
#include "backend/build_files.h"
#include "enter/value_output_rule.h"
#include "tree/tree_table.h"
#include "util/options.h"

namespace voxc {

void outputPlatformCode(const ContextPtr& context, PlatformStrategy& strategy) {
    const std::string& folder = Options::instance(context)->outputDir;
    if (!folder.empty() && !makeOutputFolder(context, folder)) return;

    // Copied: a rule or a generator may register more as it writes.
    auto rules = AnnotationManager::instance(context)->valueOutputRules();
    for (const auto& [name, rule] : rules)
        if (rule) rule->emitResources(context);

    // The trees are held by a list of their own, so the loop below does not walk the table while
    // the generator works.
    std::vector<std::shared_ptr<ClassTree>> classes;
    for (const auto& entry : TreeTable::instance(context)->classes()) classes.push_back(entry.cls);
    auto generator = strategy.createCodeGenerator(context);
    // The rules' resources are written by now, even when the strategy has no generator.
    if (!generator) return;
    for (const auto& cls : classes) generator->generateClass(cls);
    generator->finishOutput();
}

}  // namespace voxc
