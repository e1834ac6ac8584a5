/*
 * Drives a whole build through parsing, entering, attribution, analysis, optional optimisation,
 * lowering and output. The phases pass no results directly: trees and symbols travel through the
 * context, and errors gather in the shared Messages, whose count decides whether the build goes
 * on. The private steps wrap one phase each with trace lines and, for most, listener events.
 */
#include "compiler/source_compiler.h"

#include <string>

#include "annotate/annotation_manager.h"
#include "backend/back_phases.h"
#include "backend/designer_build.h"
#include "backend/platform_output.h"
#include "backend/stable_names.h"
#include "compiler/context_setup.h"
#include "compiler/phases.h"
#include "tree/tree_table.h"
#include "util/trace.h"

namespace voxc {
namespace {

void trace(const std::string& step) { traceLine("Trace: " + step); }

// Collected from the tree table anew for each phase, so units left by earlier calls are included.
// The list holds shared pointers: what entering changes in a tree is seen by attribution.
phases::UnitList allUnits(const ContextPtr& context) {
    phases::UnitList units;
    for (const auto& entry : TreeTable::instance(context)->units()) units.push_back(entry.unit);
    return units;
}

}  // namespace

SourceCompiler::SourceCompiler(ContextPtr context) : context_(std::move(context)) {
    // Must come first, as it fills in option defaults and creates the components fetched below.
    strategy_ = setUpCompiler(context_);
    messages_ = Messages::instance(context_);
    options_ = Options::instance(context_);
    sources_ = SourceManager::instance(context_);
}

void SourceCompiler::setDiagnosticHandler(std::shared_ptr<DiagnosticHandler> handler) {
    messages_->setHandler(std::move(handler));
}

bool SourceCompiler::compileSources(const SourceList& sources) {
    messages_->beginCompilation();
    AnnotationManager::instance(context_)->forgetUnknownNames();
    sources_->addSources(sources);
    parseSources();
    if (failed()) return false;
    enterSymbols();
    if (failed()) return false;
    attributeTrees();
    // Runs before the error check, so designer preparation also sees trees whose attribution
    // reported errors, and any errors it reports itself stop the build just below.
    if (options_->profile == BuildProfile::DESIGNER) {
        trace("BuildProfileProvider::processForDesigner");
        prepareForDesigner(context_);
    }
    if (failed()) return false;
    // Findings of the analysis and the optimiser are warnings; lowering's errors stop the build below.
    analyzeOutput();
    // Level 0 skips the optimiser, and lowering then takes the attributed trees as they are.
    if (options_->optimizeLevel > 0) optimizeTrees();
    lowerTrees();
    if (failed()) return false;
    outputPlatformCode();
    // Errors reported during output still make the result false, though the output step has
    // already run.
    return !failed();
}

// The end event follows even when parsing reports errors, since the count is checked only after
// this returns. The other steps with events work the same way.
void SourceCompiler::parseSources() {
    listeners_.onTaskBegin(TaskKind::PARSE);
    trace("SourceCompiler::parseSources()");
    // Copied: a tree source's parse may register further sources.
    std::vector<SourcePtr> all = sources_->sources();
    // A source registered during this loop is not visited by it.
    for (const auto& source : all) phases::parseSource(context_, source);
    trace("SourceCompiler::parseSources() end");
    listeners_.onTaskEnd(TaskKind::PARSE);
}

void SourceCompiler::enterSymbols() {
    listeners_.onTaskBegin(TaskKind::ENTER);
    trace("SourceCompiler::enterSymbols()");
    phases::enterUnits(context_, allUnits(context_));
    trace("SourceCompiler::enterSymbols() end");
    listeners_.onTaskEnd(TaskKind::ENTER);
}

void SourceCompiler::attributeTrees() {
    listeners_.onTaskBegin(TaskKind::ATTRIBUTE);
    trace("SourceCompiler::attributeTrees()");
    phases::attributeUnits(context_, allUnits(context_));
    trace("SourceCompiler::attributeTrees() end");
    listeners_.onTaskEnd(TaskKind::ATTRIBUTE);
}

void SourceCompiler::analyzeOutput() {
    trace("SourceCompiler::analyzeOutput()");
    phases::analyzeOutput(context_, strategy_.get());
    trace("SourceCompiler::analyzeOutput() end");
}

void SourceCompiler::optimizeTrees() {
    trace("SourceCompiler::optimizeTrees()");
    phases::optimizeClasses(context_);
    trace("SourceCompiler::optimizeTrees() end");
}

void SourceCompiler::lowerTrees() {
    listeners_.onTaskBegin(TaskKind::LOWER);
    trace("SourceCompiler::lowerTrees()");
    phases::lowerClasses(context_, strategy_.get());
    trace("SourceCompiler::lowerTrees() end");
    listeners_.onTaskEnd(TaskKind::LOWER);
}

void SourceCompiler::outputPlatformCode() {
    listeners_.onTaskBegin(TaskKind::FINAL);
    trace("SourceCompiler::outputPlatformCode()");
    if (strategy_) voxc::outputPlatformCode(context_, *strategy_);
    // Reached only when lowering left no errors, so a build stopped earlier does not emit stable
    // names.
    emitStableNames(context_);
    listeners_.onTaskEnd(TaskKind::FINAL);
}

}  // namespace voxc
