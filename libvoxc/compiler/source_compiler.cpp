#include "compiler/source_compiler.h"

#include <string>

#include "compiler/context_setup.h"
#include "compiler/phases.h"
#include "tree/tree_table.h"
#include "util/trace.h"

namespace voxc {
namespace {

void trace(const std::string& step) { traceLine("Trace: " + step); }

phases::UnitList allUnits(const ContextPtr& context) {
    phases::UnitList units;
    for (const auto& entry : TreeTable::instance(context)->units()) units.push_back(entry.unit);
    return units;
}

}  // namespace

SourceCompiler::SourceCompiler(ContextPtr context) : context_(std::move(context)) {
    setUpContext(context_);
    messages_ = Messages::instance(context_);
    options_ = Options::instance(context_);
    sources_ = SourceManager::instance(context_);
}

void SourceCompiler::setDiagnosticHandler(std::shared_ptr<DiagnosticHandler> handler) {
    messages_->setHandler(std::move(handler));
}

bool SourceCompiler::compileSources(const SourceList& sources) {
    messages_->beginCompilation();
    sources_->addSources(sources);
    parseSources();
    if (failed()) return false;
    enterSymbols();
    if (failed()) return false;
    attributeTrees();
    return !failed();
}

void SourceCompiler::parseSources() {
    trace("SourceCompiler::parseSources()");
    // Copied: a tree source's parse may register further sources.
    std::vector<SourcePtr> all = sources_->sources();
    for (const auto& source : all) phases::parseSource(context_, source);
    trace("SourceCompiler::parseSources() end");
}

void SourceCompiler::enterSymbols() {
    trace("SourceCompiler::enterSymbols()");
    phases::enterUnits(context_, allUnits(context_));
    trace("SourceCompiler::enterSymbols() end");
}

void SourceCompiler::attributeTrees() {
    trace("SourceCompiler::attributeTrees()");
    phases::attributeUnits(context_, allUnits(context_));
    trace("SourceCompiler::attributeTrees() end");
}

}  // namespace voxc
