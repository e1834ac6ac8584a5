/*
 * Runs the IDE service: a full compilation of the project's sources, the upkeep of its open
 * documents, and part of the editor requests. Document changes go to the workspace, and deletions
 * and renames also reach the recompiler so that its classes follow the files. A request hands a
 * callback to answer, which supplies the compiled file, and a provider turns that file into the
 * result. Requests that begin a token cancel the one before, and diagnostics gather in the lint
 * provider's collector.
 */
#include "ide/ide_service_impl.h"

#include "annotate/annotation_manager.h"
#include "compiler/context_setup.h"
#include "compiler/phases.h"
#include "tree/tree_table.h"
#include "util/source_manager.h"
#include "util/trace.h"

namespace voxc {

std::shared_ptr<IDEService> IDEService::create(ContextPtr context) {
    return std::make_shared<IDEServiceImpl>(std::move(context));
}

namespace {
// Returns the context so that setup can run inside the initialiser of context_, before Options and
// Messages are fetched from it. This relies on context_ being declared ahead of those two members.
ContextPtr setUp(ContextPtr context) {
    setUpCompiler(context);
    return context;
}
}  // namespace

IDEServiceImpl::IDEServiceImpl(ContextPtr context)
    : context_(setUp(std::move(context))), options_(Options::instance(context_)),
      messages_(Messages::instance(context_)) {
    messages_->setHandler(lint_.collector());
}

// Once another handler is set, the lint collector hears no further reports, and lintAll keeps
// returning what was gathered until then.
void IDEServiceImpl::setDiagnosticHandler(std::shared_ptr<DiagnosticHandler> handler) {
    messages_->setHandler(std::move(handler));
}

// Compiles in fixed steps: record the documents, register the sources, parse, enter, attribute.
// Null sources are skipped. The result is false only when a fatal error was known by the end of
// entering; ordinary errors leave it true.
bool IDEServiceImpl::compileSources(const SourceList& sources) {
    messages_->beginCompilation();
    AnnotationManager::instance(context_)->forgetUnknownNames();
    for (const auto& source : sources)
        if (source) {
            // The document is created and the old lint list emptied before any parsing, so what
            // parsing reports lands in a fresh list.
            didCreateSource(source->getUri(), source->readContent());
            lint_.collector()->clear(source->getUri());
            messages_->beginFile(source->getUri());
        }
    SourceManager::instance(context_)->addSources(sources);
    // A second loop, because parsing starts only after the whole set has been registered with the
    // source manager.
    for (const auto& source : sources)
        if (source) phases::parseSource(context_, source);
    phases::UnitList units;
    // Units come from the tree table, not from the sources argument, so whatever the table holds
    // is entered and attributed.
    for (const auto& entry : TreeTable::instance(context_)->units()) units.push_back(entry.unit);
    phases::enterUnits(context_, units);
    // Read before attribution, so a fatal error raised while attributing does not change the
    // return value.
    bool entered = !messages_->hasFatalError();
    if (entered) phases::attributeUnits(context_, units);
    workspace_->advance();
    return entered;
}

void IDEServiceImpl::didChangeSource(const Uri& uri, const std::string& newContent) {
    workspace_->didChangeSource(uri, newContent);
}
void IDEServiceImpl::didChangeSourceIncremental(const Uri& uri, const TextChange& change) {
    workspace_->didChangeSourceIncremental(uri, change);
}
void IDEServiceImpl::didChangeSourceEdits(const Uri& uri, const std::vector<TextChange>& changes) {
    workspace_->didChangeSourceEdits(uri, changes);
}
void IDEServiceImpl::didCreateSource(const Uri& uri, const std::string& initialText) {
    workspace_->didCreateSource(uri, initialText);
}
// A deleted file's classes must not outlive it: another file declaring them again would be reported
// as a duplicate, and uses of them as valid.
void IDEServiceImpl::didDeleteSource(const Uri& uri) {
    workspace_->didDeleteSource(uri);
    recompiler_.forget(uri);
}
// A moved file's classes are entered again under the new URI at once, so the files that use them keep
// finding them and the old entries never clash with the new ones.
void IDEServiceImpl::didRenameSource(const Uri& uri, const Uri& newUri) {
    // Must be worked out before the rename, while the document can still be looked up under its
    // old URI. An unknown document or a rename to the same URI recompiles nothing.
    bool moves = workspace_->find(uri) && !(uri == newUri);
    workspace_->didRenameSource(uri, newUri);
    if (!moves) return;
    recompiler_.forget(uri);
    recompiler_.recompile(newUri);
}

// Flags the previous token as canceled and puts a new one in its place. The caller shares
// ownership, so its token stays alive even after a later request has replaced token_.
std::shared_ptr<IDERequestToken> IDEServiceImpl::beginRequest() {
    if (token_) token_->canceled = true;
    token_ = std::make_shared<IDERequestToken>();
    return token_;
}

void IDEServiceImpl::lintFile(const Uri& uri, LintResult& result) {
    auto token = beginRequest();
    // Emptied first, so the list the answer reads holds what this compilation reported and nothing older.
    lint_.collector()->clear(uri);
    messages_->beginFile(uri);
    result = answer(*token, uri, "IDELintProvider::lintFile",
                    [&](const CompiledFile& file) { return lint_.lintFile(file); });
}

void IDEServiceImpl::lintAll(LintResult& result) {
    // The new token is not used; starting it cancels the request before this one, and the answer
    // is read from the lists already collected.
    beginRequest();
    result = lint_.lintAll();
}

void IDEServiceImpl::format(const Uri& uri, FormattingResult& result) {
    // Begun before the document check, so even a request for a missing document cancels the
    // earlier one.
    auto token = beginRequest();
    // Formatting names a missing document itself, before anything is compiled.
    if (!workspace_->find(uri)) {
        traceLine("IDEWorkspace::getDocument, document == nullptr : " + uri.toString());
        result = {};
        return;
    }
    result = answer(*token, uri, "IDEFormattingProvider::format",
                    [&](const CompiledFile& file) { return formatting_.format(file); });
}

// The callback captures params by reference, which holds because its answer is needed before this
// call returns.
void IDEServiceImpl::smartEnter(const CursorParams& params, SmartEnterResult& result) {
    result = answer(params.uri, "IDERenameProvider::smartEnter",
                    [&](const CompiledFile& file) { return rename_.smartEnter(file, params); });
}

void IDEServiceImpl::generateEvent(const CursorParams& params, CodeActionResult& result) {
    result = answer(params.uri, "IDESourceGeneratingProvider::generateEvent",
                    [&](const CompiledFile& file) { return sourceGenerating_.generateEvent(file, params); });
}

// Only sets a flag on the latest token and does not wait for the request to stop. Before the first
// request it does nothing, and calling it twice is the same as once.
void IDEServiceImpl::cancel() {
    if (token_) token_->canceled = true;
}

}  // namespace voxc
