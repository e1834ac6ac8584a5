#include "ide/ide_lint_provider.h"

#include "util/options.h"
#include "util/trace.h"

namespace voxc {

void IDELintProvider::DiagnosticCollector::report(const Diagnostic& diagnostic) {
    if (diagnostic.level == kLevelFatal) errorLine("FATAL_ERROR: " + diagnostic.message);
    auto [it, added] = index_.emplace(diagnostic.uri, lists_.size());
    if (added) lists_.emplace_back();
    lists_[it->second].push_back(diagnostic);
}

void IDELintProvider::DiagnosticCollector::clear(const Uri& uri) {
    auto it = index_.find(uri);
    if (it != index_.end()) lists_[it->second].clear();
}

const std::vector<Diagnostic>* IDELintProvider::DiagnosticCollector::find(const Uri& uri) const {
    auto it = index_.find(uri);
    return it == index_.end() ? nullptr : &lists_[it->second];
}

void IDELintProvider::DiagnosticCollector::appendAll(std::vector<Diagnostic>& out) const {
    for (const auto& list : lists_) out.insert(out.end(), list.begin(), list.end());
}

IDELintProvider::IDELintProvider(ContextPtr context, std::shared_ptr<IDEWorkspace> workspace)
    : IDEProviderBase(std::move(context), std::move(workspace)) {}

void IDELintProvider::collectedFor(const Uri& uri, LintResult& result) const {
    if (const auto* list = collector_->find(uri))
        result.diagnostics.insert(result.diagnostics.end(), list->begin(), list->end());
}

void IDELintProvider::lintAll(LintResult& result) const { collector_->appendAll(result.diagnostics); }

}  // namespace voxc
