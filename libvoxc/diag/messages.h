#pragma once
// The diagnostics sink of a context: counts errors and warnings and forwards diagnostics at or above
// the configured level to one handler, at most kMaxReportsPerFile of them per file and compilation of that file (then
// one "diagnostic.too-many" in place of the rest, which still count): a file of junk would otherwise report once per
// character and fill the memory of whoever keeps the reports.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "diag/catalogue.h"
#include "diag/diagnostic.h"
#include "diag/diagnostic_handler.h"
#include "util/component.h"
#include "util/context.h"

namespace voxc {

class Messages : public Component {
public:
    // Reads the minimum level from the options once; the handler starts as StdOutDiagnosticHandler.
    explicit Messages(const ContextPtr& context);
    static std::shared_ptr<Messages> instance(const ContextPtr& context);
    std::string getName() const override { return "Messages"; }

    virtual void info(const std::string& text);
    virtual void warning(const std::string& text);
    virtual void error(const std::string& text);
    virtual void fatal(const std::string& text);
    // Dropped, uncounted, while no handler is installed; counted whatever the minimum level.
    virtual void report(const Diagnostic& diagnostic);
    virtual bool hasFatalError() const { return fatal_; }
    virtual int32_t errorCount() const { return errors_; }
    virtual int32_t warningCount() const { return warnings_; }

    void setHandler(std::shared_ptr<DiagnosticHandler> handler) { handler_ = std::move(handler); }
    const std::shared_ptr<DiagnosticHandler>& handler() const { return handler_; }
    int32_t minimumLevel() const { return minLevel_; }

    // A compilation starts counting from zero, so one failed compilation does not fail every later
    // one on the same context.
    void beginCompilation();
    // The file is compiled again on its own: its reports start over.
    void beginFile(const Uri& uri);

    static constexpr int32_t kMaxReportsPerFile = 1000;

private:
    void plain(const std::string& text, int32_t level);

    int32_t errors_ = 0, warnings_ = 0;
    std::unordered_map<Uri, int32_t, UriHash> reportedPerFile_;
    bool fatal_ = false;
    int32_t minLevel_;
    std::shared_ptr<DiagnosticHandler> handler_;
};

// Reports a catalogue message at a range of the source with `uri`.
void reportAt(Messages& messages, const Uri& uri, const Range& range, int32_t level, const std::string& key,
              FormatArgs args = {});

}  // namespace voxc
