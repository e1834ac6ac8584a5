#pragma once
// What every compiler of a context offers: the source compiler and the IDE service.
#include <memory>
#include <vector>

#include "compiler/task_listener.h"
#include "diag/diagnostic_handler.h"
#include "util/context.h"
#include "util/source.h"

namespace voxc {

using SourceList = std::vector<SourcePtr>;

class Compiler {
public:
    virtual ~Compiler() = default;
    virtual ContextPtr getContext() const = 0;
    // A null listener is ignored; adding the same listener twice keeps one.
    virtual void addTaskListener(std::shared_ptr<TaskListener> listener) = 0;
    virtual void removeTaskListener(const std::shared_ptr<TaskListener>& listener) = 0;
    // Replaces the context's diagnostic handler.
    virtual void setDiagnosticHandler(std::shared_ptr<DiagnosticHandler> handler) = 0;
    // True when the compilation ended without an error.
    virtual bool compileSources(const SourceList& sources) = 0;
};

}  // namespace voxc
