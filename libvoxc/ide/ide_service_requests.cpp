// The requests answered by the completion, hover, element, definition, reference and rename providers:
// each begins its request (cancelling the one before), has its file compiled once and takes the
// provider's answer from the compiled file.
#include "ide/ide_service_impl.h"

namespace voxc {

// completion
void IDEServiceImpl::complete(const CompletionParams& params, CompletionResult& result) {
    IDECompletionProvider::logRequest(params);
    result = answer(params.uri, "IDECompletionProvider::complete",
                    [&](const CompiledFile& file) { return completion_.complete(file, params); });
}

// hover
void IDEServiceImpl::hover(const CursorParams& params, MarkupContent& result) {
    result = answer(params.uri, "IDEHoverProvider::hover",
                    [&](const CompiledFile& file) { return hover_.hover(file, params); });
}

// signature help
void IDEServiceImpl::signatureHelp(const SignatureHelpParams& params, SignatureHelpResult& result) {
    result = answer(params.uri, "IDEHoverProvider::signatureHelp",
                    [&](const CompiledFile& file) { return hover_.signatureHelp(file, params); });
}

// highlight
void IDEServiceImpl::highlight(const Uri& uri, HighlightResult& result) {
    result = answer(uri, "IDEHighlightProvider::highlight",
                    [&](const CompiledFile& file) { return highlight_.highlight(file); });
}

// source elements
void IDEServiceImpl::sourceElements(const Uri& uri, SourceElementsResult& result) {
    result = answer(uri, "IDEElementsProvider::sourceElements",
                    [&](const CompiledFile& file) { return elements_.sourceElements(file); });
}

// workspace elements: over what earlier compilations left, so nothing is compiled
void IDEServiceImpl::workspaceElements(const std::string& keyword, WorkspaceElementsResult& result) {
    beginRequest();
    result = elements_.workspaceElements(keyword);
}

// definition
void IDEServiceImpl::findDefinition(const CursorParams& params, DefinitionResult& result) {
    result = answer(params.uri, "IDEDefinitionProvider::findDefinition",
                    [&](const CompiledFile& file) { return definition_.findDefinition(file, params); });
}

// references
void IDEServiceImpl::findReferences(const CursorParams& params, ReferenceResult& result) {
    result = answer(params.uri, "IDEReferenceProvider::findReferences",
                    [&](const CompiledFile& file) { return references_.findReferences(file, params); });
}

// prepare rename
void IDEServiceImpl::prepareRename(const CursorParams& params, RenameSymbolInfo& result) {
    result = answer(params.uri, "IDERenameProvider::findRenameAt",
                    [&](const CompiledFile& file) { return rename_.prepareRename(file, params); });
}

// rename
void IDEServiceImpl::rename(const CursorParams& params, const std::string& newName, RenameResult& result) {
    result = answer(params.uri, "IDERenameProvider::rename",
                    [&](const CompiledFile& file) { return rename_.rename(file, params, newName); });
}

}  // namespace voxc
