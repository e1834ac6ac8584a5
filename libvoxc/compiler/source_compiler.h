#pragma once
// The compiler of a whole build: parse, enter and attribute every source of the context, analyse what
// the output needs, optimise, lower and write the platform's code, stopping at the first check that
// finds errors. Each step writes its trace lines on standard output, whatever the log level says.
#include "compiler/compiler.h"
#include "diag/messages.h"
#include "enter/platform_strategy.h"
#include "util/options.h"
#include "util/source_manager.h"

namespace voxc {

class SourceCompiler : public Compiler {
public:
    // Runs the compiler set-up first, so a bare context works.
    explicit SourceCompiler(ContextPtr context);

    ContextPtr getContext() const override { return context_; }
    void addTaskListener(std::shared_ptr<TaskListener> listener) override { listeners_.add(std::move(listener)); }
    void removeTaskListener(const std::shared_ptr<TaskListener>& listener) override { listeners_.remove(listener); }
    void setDiagnosticHandler(std::shared_ptr<DiagnosticHandler> handler) override;
    // Every call parses all sources registered so far, this call's and earlier ones'. Listeners hear the
    // begin and end of parsing, entering, attribution, lowering and the output (FINAL).
    bool compileSources(const SourceList& sources) override;

private:
    void parseSources();
    void enterSymbols();
    void attributeTrees();
    void analyzeOutput();
    void optimizeTrees();
    void lowerTrees();
    void outputPlatformCode();
    bool failed() const { return messages_->errorCount() > 0; }

    ContextPtr context_;
    std::shared_ptr<Messages> messages_;
    std::shared_ptr<Options> options_;
    std::shared_ptr<SourceManager> sources_;
    std::shared_ptr<PlatformStrategy> strategy_;
    TaskListenerSet listeners_;
};

}  // namespace voxc
