#pragma once
// Diagnostics per file, collected from every compilation the service runs.
#include <memory>
#include <unordered_map>
#include <vector>

#include "diag/diagnostic_handler.h"
#include "ide/ide_provider_base.h"
#include "ide/ide_records.h"

namespace voxc {

class IDELintProvider : public IDEProviderBase {
public:
    // The context's diagnostic handler while the service has its own: one list per URI, in report
    // order. Lists are emptied, never removed.
    class DiagnosticCollector : public DiagnosticHandler {
    public:
        void report(const Diagnostic& diagnostic) override;
        // Empties the URI's list, when it has one.
        void clear(const Uri& uri);
        const std::vector<Diagnostic>* find(const Uri& uri) const;
        // Every list, in the order the URIs first reported.
        std::vector<Diagnostic> all() const;

    private:
        std::unordered_map<Uri, size_t, UriHash> index_;
        std::vector<std::vector<Diagnostic>> lists_;
    };

    using IDEProviderBase::IDEProviderBase;

    const std::shared_ptr<DiagnosticCollector>& collector() const { return collector_; }

    // What the file's compilation for the request reported for it.
    LintResult lintFile(const CompiledFile& file) const;
    // What every compilation so far left; nothing is recompiled.
    LintResult lintAll() const;

private:
    std::shared_ptr<DiagnosticCollector> collector_ = std::make_shared<DiagnosticCollector>();
};

}  // namespace voxc
