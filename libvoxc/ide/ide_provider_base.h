#pragma once
// What every IDE provider shares: the context, the workspace, and the recompilation of one file.
#include <memory>
#include <string_view>

#include "ide/ide_workspace.h"
#include "tree/tree.h"
#include "tree/tree_visitor.h"
#include "util/context.h"

namespace voxc {

// One per request; the next request or `cancel` sets the flag of the one before.
struct IDERequestToken {
    bool canceled = false;
};

class IDEProviderBase {
public:
    IDEProviderBase(ContextPtr context, std::shared_ptr<IDEWorkspace> workspace)
        : context_(std::move(context)), workspace_(std::move(workspace)) {}
    virtual ~IDEProviderBase() = default;

    // Replaces what earlier compilations left of the file (its classes, its unit, its collected
    // diagnostics) by a fresh parse, enter and attribution of the document's text. Null, with one log
    // line, when the context is in the fatal-error state or the URI has no document.
    std::shared_ptr<CompilationUnitTree> recompile(const Uri& uri);
    // The file of a request recompiled; null, with one trace line under the request's name
    // ("IDEHoverProvider::hover", …), when there is nothing to compile or the request was cancelled
    // while it compiled.
    std::shared_ptr<CompilationUnitTree> recompileFor(const IDERequestToken& token, const Uri& uri,
                                                      std::string_view request);
    // Drops what earlier compilations left of the file (its classes, its unit, its collected
    // diagnostics), for a file that was deleted or moved away.
    void forget(const Uri& uri);

    // The symbol the leaf of a cursor path stands for, or null.
    std::shared_ptr<Symbol> getSymbolFromTreePath(const TreePathPtr& path) const;
    // The same for a leaf that names something (an identifier, a member after a dot, or the name of a
    // class, variable, method or event), and the range of that name in `identifierRange`; any other
    // leaf answers null and leaves the range as it was.
    std::shared_ptr<Symbol> getSymbolFromTreePath(const TreePathPtr& path, Range& identifierRange) const;

private:
    void forgetSource(const SourcePtr& source);

protected:
    ContextPtr context_;
    std::shared_ptr<IDEWorkspace> workspace_;
};

// The last path component, which names a source (and the class of its top-level members).
std::string sourceNameOf(const Uri& uri);

}  // namespace voxc
