#pragma once
#include <memory>
#include <vector>

#include "diag/diagnostic.h"

namespace voxc {

class DiagnosticHandler {
public:
    virtual ~DiagnosticHandler() = default;
    virtual void report(const Diagnostic& diagnostic) = 0;
};

// One line per diagnostic: errors on standard error, everything else on standard output.
class StdOutDiagnosticHandler : public DiagnosticHandler {
public:
    void report(const Diagnostic& diagnostic) override;
    // The line report() writes, without its line break.
    static std::string line(const Diagnostic& diagnostic);
};

// Keeps every diagnostic in arrival order.
class MockingDiagnosticHandler : public DiagnosticHandler {
public:
    void report(const Diagnostic& diagnostic) override { diagnostics.push_back(diagnostic); }
    std::vector<Diagnostic> diagnostics;
};

}  // namespace voxc
