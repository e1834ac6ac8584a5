// The requests answered by the completion, hover, element, definition, reference and rename providers:
// each begins its request (cancelling the one before) and hands the token to its provider.
#include "ide/ide_service_impl.h"

namespace voxc {

// completion
void IDEServiceImpl::complete(const CompletionParams& params, CompletionResult& result) {
    IDECompletionProvider::logRequest(params);
    auto token = beginRequest();
    completion_.complete(params, *token, result);
}

// hover
void IDEServiceImpl::hover(const CursorParams& params, MarkupContent& result) {
    auto token = beginRequest();
    hover_.hover(params, *token, result);
}

// signature help
void IDEServiceImpl::signatureHelp(const SignatureHelpParams& params, SignatureHelpResult& result) {
    auto token = beginRequest();
    hover_.signatureHelp(params, *token, result);
}

// highlight
void IDEServiceImpl::highlight(const Uri& uri, HighlightResult& result) {
    auto token = beginRequest();
    highlight_.highlight(uri, *token, result);
}

// source elements
void IDEServiceImpl::sourceElements(const Uri& uri, SourceElementsResult& result) {
    auto token = beginRequest();
    elements_.sourceElements(uri, *token, result);
}

// workspace elements
void IDEServiceImpl::workspaceElements(const std::string& keyword, WorkspaceElementsResult& result) {
    auto token = beginRequest();
    elements_.workspaceElements(keyword, *token, result);
}

// definition
void IDEServiceImpl::findDefinition(const CursorParams& params, DefinitionResult& result) {
    auto token = beginRequest();
    if (auto root = lint_.recompileFor(*token, params.uri, "IDEDefinitionProvider::findDefinition"))
        definition_.findDefinition(root, params, result);
}

// references
void IDEServiceImpl::findReferences(const CursorParams& params, ReferenceResult& result) {
    auto token = beginRequest();
    if (auto root = lint_.recompileFor(*token, params.uri, "IDEReferenceProvider::findReferences"))
        references_.findReferences(root, params, result);
}

// prepare rename
void IDEServiceImpl::prepareRename(const CursorParams& params, RenameSymbolInfo& result) {
    auto token = beginRequest();
    if (auto root = lint_.recompileFor(*token, params.uri, "IDERenameProvider::findRenameAt"))
        rename_.prepareRename(root, params, result);
}

// rename
void IDEServiceImpl::rename(const CursorParams& params, const std::string& newName, RenameResult& result) {
    auto token = beginRequest();
    if (auto root = lint_.recompileFor(*token, params.uri, "IDERenameProvider::rename"))
        rename_.rename(root, params, newName, result);
}

}  // namespace voxc
