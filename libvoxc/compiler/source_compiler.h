#pragma once
// The compiler of a whole build: parse, enter and attribute every source of the context, stopping at
// the first phase that leaves errors.
#include "compiler/compiler.h"
#include "diag/messages.h"
#include "util/options.h"
#include "util/source_manager.h"

namespace voxc {

class SourceCompiler : public Compiler {
public:
    // Runs the context set-up first, so a bare context works.
    explicit SourceCompiler(ContextPtr context);

    ContextPtr getContext() const override { return context_; }
    void addTaskListener(std::shared_ptr<TaskListener> listener) override { listeners_.add(std::move(listener)); }
    void removeTaskListener(const std::shared_ptr<TaskListener>& listener) override { listeners_.remove(listener); }
    void setDiagnosticHandler(std::shared_ptr<DiagnosticHandler> handler) override;
    // Every call parses all sources registered so far, this call's and earlier ones'.
    bool compileSources(const SourceList& sources) override;

private:
    void parseSources();
    void enterSymbols();
    void attributeTrees();
    bool failed() const { return messages_->errorCount() > 0; }

    ContextPtr context_;
    std::shared_ptr<Messages> messages_;
    std::shared_ptr<Options> options_;
    std::shared_ptr<SourceManager> sources_;
    TaskListenerSet listeners_;
};

}  // namespace voxc
