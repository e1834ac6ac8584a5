#pragma once
// The IDE service: a compiler that keeps the open project's sources as documents, compiles them once,
// and answers each editor request by recompiling only the file the request is about.
#include <memory>
#include <string>
#include <vector>

#include "compiler/compiler.h"
#include "ide/ide_records.h"

namespace voxc {

class IDEService : public Compiler {
public:
    // Creates the service implementation on the context.
    static std::shared_ptr<IDEService> create(ContextPtr context);

    // Notifications that keep the documents current.
    virtual void didChangeSource(const Uri& uri, const std::string& newContent) = 0;
    virtual void didChangeSourceIncremental(const Uri& uri, const TextChange& change) = 0;
    // Several changes of one source, each in the text the one before it left: the same as telling them one by one.
    virtual void didChangeSourceEdits(const Uri& uri, const std::vector<TextChange>& changes) = 0;
    virtual void didCreateSource(const Uri& uri, const std::string& initialText) = 0;
    virtual void didDeleteSource(const Uri& uri) = 0;
    virtual void didRenameSource(const Uri& uri, const Uri& newUri) = 0;

    // Requests put their provider's answer into the result record the caller passes in, in place of what
    // it held; nothing to answer leaves it empty.
    virtual void complete(const CompletionParams& params, CompletionResult& result) = 0;
    virtual void hover(const CursorParams& params, MarkupContent& result) = 0;
    virtual void lintFile(const Uri& uri, LintResult& result) = 0;
    virtual void lintAll(LintResult& result) = 0;
    virtual void highlight(const Uri& uri, HighlightResult& result) = 0;
    virtual void format(const Uri& uri, FormattingResult& result) = 0;
    virtual void sourceElements(const Uri& uri, SourceElementsResult& result) = 0;
    virtual void workspaceElements(const std::string& keyword, WorkspaceElementsResult& result) = 0;
    virtual void signatureHelp(const SignatureHelpParams& params, SignatureHelpResult& result) = 0;
    virtual void findDefinition(const CursorParams& params, DefinitionResult& result) = 0;
    virtual void findReferences(const CursorParams& params, ReferenceResult& result) = 0;
    virtual void prepareRename(const CursorParams& params, RenameSymbolInfo& result) = 0;
    virtual void rename(const CursorParams& params, const std::string& newName, RenameResult& result) = 0;
    virtual void smartEnter(const CursorParams& params, SmartEnterResult& result) = 0;
    virtual void generateEvent(const CursorParams& params, CodeActionResult& result) = 0;
    // The layout designer's requests, answered for the Android target only: whether the class at the
    // cursor can be designed, its layout, the edits that put a new layout in its place, and the component
    // classes with the properties the designer edits.
    virtual void supportUIBinding(const CursorParams& params, UIBindingSupportInfo& result) = 0;
    virtual std::string getUIBindings(const CursorParams& params, KVLSerializeFormat format) = 0;
    // Reads layout text; its diagnostics go to the result, not to the service's handler.
    virtual void parseKVLEntity(const std::string& text, KVLParsingResult& result) = 0;
    virtual void editUIBindings(const CursorParams& params, const std::string& newData, KVLSerializeFormat format,
                                UIBindingEditResult& result) = 0;
    virtual void scanUIClasses(ViewClassInfoResult& result) = 0;

    // Cancels the request that is running, if any.
    virtual void cancel() = 0;
};

}  // namespace voxc
