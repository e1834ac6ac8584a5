#pragma once
// The service's one request shape: a request begins (cancelling the one before), the recompiler brings
// its file up to date once, and the request's provider answers from the compiled file by value.
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

#include "diag/messages.h"
#include "ide/event_generation.h"
#include "ide/file_recompiler.h"
#include "ide/formatting.h"
// completion provider
#include "ide/ide_completion_provider.h"
// hover provider
#include "ide/ide_hover_provider.h"
// highlight and elements providers
#include "ide/elements_provider.h"
#include "ide/highlight_provider.h"
// definition, reference and rename providers
#include "ide/definition_provider.h"
#include "ide/reference_provider.h"
#include "ide/rename_provider.h"
#include "ide/ide_lint_provider.h"
#include "ide/ide_service.h"
#include "ide/ide_workspace.h"
#include "ide/view_layout_provider.h"
#include "util/options.h"

namespace voxc {

class IDEServiceImpl final : public IDEService {
public:
    // Sets the context up and installs the lint collector as its diagnostic handler.
    explicit IDEServiceImpl(ContextPtr context);

    ContextPtr getContext() const override { return context_; }
    void addTaskListener(std::shared_ptr<TaskListener> listener) override { listeners_.add(std::move(listener)); }
    void removeTaskListener(const std::shared_ptr<TaskListener>& listener) override { listeners_.remove(listener); }
    // Replaces the lint collector too: lint requests then find nothing new.
    void setDiagnosticHandler(std::shared_ptr<DiagnosticHandler> handler) override;
    // Parse, enter and attribute every source; true unless a fatal error was reported.
    bool compileSources(const SourceList& sources) override;

    void didChangeSource(const Uri& uri, const std::string& newContent) override;
    void didChangeSourceIncremental(const Uri& uri, const TextChange& change) override;
    void didChangeSourceEdits(const Uri& uri, const std::vector<TextChange>& changes) override;
    void didCreateSource(const Uri& uri, const std::string& initialText) override;
    void didDeleteSource(const Uri& uri) override;
    void didRenameSource(const Uri& uri, const Uri& newUri) override;

    void complete(const CompletionParams& params, CompletionResult& result) override;
    void hover(const CursorParams& params, MarkupContent& result) override;
    void lintFile(const Uri& uri, LintResult& result) override;
    void lintAll(LintResult& result) override;
    void highlight(const Uri& uri, HighlightResult& result) override;
    void format(const Uri& uri, FormattingResult& result) override;
    void sourceElements(const Uri& uri, SourceElementsResult& result) override;
    void workspaceElements(const std::string& keyword, WorkspaceElementsResult& result) override;
    void signatureHelp(const SignatureHelpParams& params, SignatureHelpResult& result) override;
    void findDefinition(const CursorParams& params, DefinitionResult& result) override;
    void findReferences(const CursorParams& params, ReferenceResult& result) override;
    void prepareRename(const CursorParams& params, RenameSymbolInfo& result) override;
    void rename(const CursorParams& params, const std::string& newName, RenameResult& result) override;
    void smartEnter(const CursorParams& params, SmartEnterResult& result) override;
    void generateEvent(const CursorParams& params, CodeActionResult& result) override;
    void supportUIBinding(const CursorParams& params, UIBindingSupportInfo& result) override;
    std::string getUIBindings(const CursorParams& params, KVLSerializeFormat format) override;
    void parseKVLEntity(const std::string& text, KVLParsingResult& result) override;
    void editUIBindings(const CursorParams& params, const std::string& newData, KVLSerializeFormat format,
                        UIBindingEditResult& result) override;
    void scanUIClasses(ViewClassInfoResult& result) override;
    void cancel() override;

    const std::shared_ptr<IDEWorkspace>& workspace() const { return workspace_; }

private:
    // Cancels the current request and starts the next; the answer is the new token.
    std::shared_ptr<IDERequestToken> beginRequest();

    // The provider's answer from the request's file, compiled once under the request's name; the empty
    // answer when there is nothing to compile or the request was cancelled.
    template <class Answer>
    std::invoke_result_t<Answer, const CompiledFile&> answer(const IDERequestToken& token, const Uri& uri,
                                                             std::string_view request, Answer&& provider) {
        auto file = recompiler_.recompileFor(token, uri, request);
        if (!file) return {};
        return provider(*file);
    }
    template <class Answer>
    std::invoke_result_t<Answer, const CompiledFile&> answer(const Uri& uri, std::string_view request,
                                                             Answer&& provider) {
        auto token = beginRequest();
        return answer(*token, uri, request, std::forward<Answer>(provider));
    }
    // The same for the layout designer, whose requests take no token and compile nothing off Android.
    template <class Answer>
    std::invoke_result_t<Answer, const CompiledFile&> designerAnswer(const Uri& uri, std::string_view request,
                                                                     Answer&& provider) {
        if (!viewLayout_.onAndroid()) return {};
        auto file = recompiler_.recompileForDesigner(uri, request);
        if (!file) return {};
        return provider(*file);
    }

    ContextPtr context_;
    std::shared_ptr<Options> options_;
    std::shared_ptr<Messages> messages_;
    std::shared_ptr<IDEWorkspace> workspace_ = std::make_shared<IDEWorkspace>();
    std::shared_ptr<IDERequestToken> token_;
    TaskListenerSet listeners_;
    FileRecompiler recompiler_{context_, workspace_};
    // Providers last, so they are released first.
    // completion provider
    IDECompletionProvider completion_{context_};
    // hover provider
    IDEHoverProvider hover_{context_};
    IDELintProvider lint_{context_};
    // highlight and elements providers
    IDEHighlightProvider highlight_{context_};
    IDEElementsProvider elements_{context_};
    IDEFormattingProvider formatting_{context_};
    // definition, reference and rename providers
    IDEDefinitionProvider definition_{context_};
    IDEReferenceProvider references_{context_};
    IDESourceGeneratingProvider sourceGenerating_{context_};
    // The rename provider, which also serves smart enter.
    IDERenameProvider rename_{context_};
    // layout designer provider
    IDEViewLayoutProvider viewLayout_{context_};
};

}  // namespace voxc
