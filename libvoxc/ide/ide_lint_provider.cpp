/*
 * Files each reported diagnostic under its URI and answers lint requests with copies of what was
 * filed. A map gives a URI its slot in a vector of lists, and clearing empties the list but keeps
 * the slot.
 */
#include "ide/ide_lint_provider.h"

#include "util/options.h"
#include "util/trace.h"

namespace voxc {

void IDELintProvider::DiagnosticCollector::report(const Diagnostic& diagnostic) {
    if (diagnostic.level == kLevelFatal) errorLine("FATAL_ERROR: " + diagnostic.message);
    // The current size is the slot a new list will take: with two URIs known, a third gets 2,
    // while a known URI keeps its old slot.
    auto [it, added] = index_.emplace(diagnostic.uri, lists_.size());
    if (added) lists_.emplace_back();
    lists_[it->second].push_back(diagnostic);
}

void IDELintProvider::DiagnosticCollector::clear(const Uri& uri) {
    auto it = index_.find(uri);
    if (it != index_.end()) lists_[it->second].clear();
}

// The pointer lasts only until a new URI reports, since that can reallocate the lists.
const std::vector<Diagnostic>* IDELintProvider::DiagnosticCollector::find(const Uri& uri) const {
    auto it = index_.find(uri);
    return it == index_.end() ? nullptr : &lists_[it->second];
}

std::vector<Diagnostic> IDELintProvider::DiagnosticCollector::all() const {
    std::vector<Diagnostic> out;
    for (const auto& list : lists_) out.insert(out.end(), list.begin(), list.end());
    return out;
}

LintResult IDELintProvider::lintFile(const CompiledFile& file) const {
    const auto* list = collector_->find(file.uri);
    return list ? LintResult{*list} : LintResult{};
}

LintResult IDELintProvider::lintAll() const { return {collector_->all()}; }

}  // namespace voxc
