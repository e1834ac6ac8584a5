#pragma once
// The one place a request's file is brought up to date: what earlier compilations left of the file
// (its classes, its unit, its collected diagnostics) is replaced by a fresh parse, enter and
// attribution of the document's text, or, when the edit allows it, by that of the edited member alone.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "ide/compiled_file.h"
#include "ide/ide_workspace.h"
#include "util/context.h"

namespace voxc {

// One per request; the next request or `cancel` sets the flag of the one before.
struct IDERequestToken {
    bool canceled = false;
};

class FileRecompiler {
public:
    FileRecompiler(ContextPtr context, std::shared_ptr<IDEWorkspace> workspace)
        : context_(std::move(context)), workspace_(std::move(workspace)) {}

    // The file compiled again, under the request's name; none, with one log line, when the context is
    // in the fatal-error state or the URI has no document.
    std::optional<CompiledFile> recompile(const Uri& uri, std::string_view request = {});
    // The same for a request with a token; none, with one trace line under the request's name, when
    // there is nothing to compile or the request was cancelled while it compiled.
    std::optional<CompiledFile> recompileFor(const IDERequestToken& token, const Uri& uri, std::string_view request);
    // The same for the layout designer's requests, which run without a token.
    std::optional<CompiledFile> recompileForDesigner(const Uri& uri, std::string_view request);
    // Drops what earlier compilations left of the file, for a file that was deleted or moved away.
    void forget(const Uri& uri);

private:
    void forgetSource(const SourcePtr& source);

    ContextPtr context_;
    std::shared_ptr<IDEWorkspace> workspace_;
};

// The last path component, which names a source (and the class of its top-level members).
std::string sourceNameOf(const Uri& uri);

}  // namespace voxc
