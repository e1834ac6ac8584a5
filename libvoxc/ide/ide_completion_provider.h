#pragma once
// Completion at the cursor: locals, keywords, members of the enclosing class, static members of every
// class, class names, members after a dot, annotation names and event names, each matched against what
// was typed with the pinyin-aware matcher. Items keep the order in which they were found.
#include <memory>
#include <string>

#include "code/symbol.h"
#include "ide/ide_provider_base.h"
#include "ide/ide_records.h"

namespace voxc {

class IDECompletionProvider : public IDEProviderBase {
public:
    using IDEProviderBase::IDEProviderBase;
    // The service's line for each completion request, written before the request starts.
    static void logRequest(const CompletionParams& params);
    CompletionResult complete(const CompiledFile& file, const CompletionParams& params) const;

private:
    // What every candidate of one request is matched against and where its text goes.
    struct Place {
        std::string typed;
        Range range;          // the text the chosen item replaces
        bool invoke = false;  // the leaf is the callee of a call: methods go in without "("
        bool assign = false;  // the leaf is the left side of an assignment: setters go in without " = "
    };

    // Locals of the scopes around the leaf, innermost first; answers the enclosing class met on the way.
    std::shared_ptr<ClassSymbol> completeIdentifier(const std::shared_ptr<CompilationUnitTree>& root,
                                                    const TreePathPtr& path, const Place& place,
                                                    CompletionResult& result) const;
    void addGlobalMembers(const Place& place, CompletionResult& result) const;
    void addClassNames(const Place& place, CompletionResult& result) const;
};

}  // namespace voxc
