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
        void appendAll(std::vector<Diagnostic>& out) const;

    private:
        std::unordered_map<Uri, size_t, UriHash> index_;
        std::vector<std::vector<Diagnostic>> lists_;
    };

    IDELintProvider(ContextPtr context, std::shared_ptr<IDEWorkspace> workspace);

    const std::shared_ptr<DiagnosticCollector>& collector() const { return collector_; }

    // What the file's last compilation reported for it.
    void collectedFor(const Uri& uri, LintResult& result) const;
    // What every compilation so far left; nothing is recompiled.
    void lintAll(LintResult& result) const;

private:
    std::shared_ptr<DiagnosticCollector> collector_ = std::make_shared<DiagnosticCollector>();
};

}  // namespace voxc
