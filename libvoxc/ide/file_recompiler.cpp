/*
 * Brings a document's compiled state up to date when a request needs it. recompile first lets
 * recompileEditedMember try the edited member alone; unless that reports DONE, it drops what the
 * source left behind and runs all phases on the whole text. The outcome is recorded in the
 * document's compiled field, which the next request's member attempt receives together with the
 * workspace generation.
 */
#include "ide/file_recompiler.h"

#include <string>

#include "annotate/annotation_manager.h"
#include "compiler/phases.h"
#include "diag/messages.h"
#include "ide/ide_lint_provider.h"
#include "ide/member_recompile.h"
#include "tree/tree_table.h"
#include "util/source_manager.h"
#include "util/trace.h"

namespace voxc {

// "/a/b.x" gives "b.x"; a path without a slash is returned whole, and one that ends in a slash
// gives an empty name.
std::string sourceNameOf(const Uri& uri) {
    size_t slash = uri.path.find_last_of('/');
    return slash == std::string::npos ? uri.path : uri.path.substr(slash + 1);
}

void FileRecompiler::forget(const Uri& uri) {
    // The text can stay empty because nothing is parsed; the source only identifies what to
    // remove.
    forgetSource(std::make_shared<StringSource>(sourceNameOf(uri), "", uri));
}

void FileRecompiler::forgetSource(const SourcePtr& source) {
    // The file's earlier diagnostics go with its earlier trees.
    auto messages = Messages::instance(context_);
    if (auto collector = std::dynamic_pointer_cast<IDELintProvider::DiagnosticCollector>(messages->handler()))
        collector->clear(source->getUri());
    messages->beginFile(source->getUri());
    SourceId id = SourceManager::instance(context_)->identityOf(source);
    phases::removeSymbolsOfSource(context_, source, id);
    AnnotationManager::instance(context_)->forgetUnknownNames(id);
    TreeTable::instance(context_)->removeTreesBySource(source);
    workspace_->advance();
}

std::optional<CompiledFile> FileRecompiler::recompile(const Uri& uri, std::string_view request) {
    auto messages = Messages::instance(context_);
    if (messages->hasFatalError()) {
        errorLine("IDEProviderBase::recompile: Messages::instance(context_)->hasFatalError() == true");
        return std::nullopt;
    }
    DocumentPtr document = workspace_->find(uri);
    if (!document) {
        traceLine("IDEProviderBase::recompile, source is nullptr: " + uri.toString());
        return std::nullopt;
    }
    std::string text = document->text();
    // Named like the full compilation names the file, so its top-level members keep their class.
    SourcePtr source = std::make_shared<StringSource>(sourceNameOf(uri), text, uri);
    auto collector = std::dynamic_pointer_cast<IDELintProvider::DiagnosticCollector>(messages->handler());
    // Without the service's own collector nothing tells what a compilation reported.
    auto nothingReported = [&] {
        // A callable rather than a value, because it is asked again after the full compilation,
        // when the collector may hold new diagnostics. No list and an empty list mean the same.
        if (!collector) return false;
        const std::vector<Diagnostic>* list = collector->find(uri);
        return !list || list->empty();
    };
    CompiledText& compiled = document->compiled;
    if (recompileEditedMember(context_, source, text, nothingReported, compiled, workspace_->generation()) ==
        MemberRecompile::DONE) {
        compiled.text = std::move(text);
        // No parse of the whole file ran on this path, so the unit is taken from the tree table.
        auto unit = TreeTable::instance(context_)->unitOf(uri);
        if (!unit) return std::nullopt;
        return CompiledFile{uri, std::move(unit), std::move(document), request};
    }
    // Must precede the parse: run later, it would remove the new trees and symbols along with the
    // old.
    forgetSource(source);

    auto unit = phases::parseSource(context_, source);
    phases::enterUnit(context_, unit);
    // Skipped when parsing or entering ended in a fatal error; the record below then gets false
    // for its third field.
    if (!messages->hasFatalError()) phases::attributeUnit(context_, unit);
    // Advanced before generation() is read for the record, so the record carries the value that
    // holds after this compilation.
    workspace_->advance();
    compiled = {unit, std::move(text), !messages->hasFatalError() && nothingReported(), workspace_->generation()};
    if (!unit) return std::nullopt;
    return CompiledFile{uri, std::move(unit), std::move(document), request};
}

std::optional<CompiledFile> FileRecompiler::recompileFor(const IDERequestToken& token, const Uri& uri,
                                                         std::string_view request) {
    auto file = recompile(uri, request);
    // The token is held by reference, so a cancellation set during compilation is seen here. Only
    // the result is dropped then; the document's record and the tree table stay updated.
    if (file && !token.canceled) return file;
    traceLine(std::string(request) + ", recompile: root is nullptr or request canceled");
    return std::nullopt;
}

std::optional<CompiledFile> FileRecompiler::recompileForDesigner(const Uri& uri, std::string_view request) {
    auto file = recompile(uri, request);
    if (!file) traceLine(std::string(request) + ", recompile: root is nullptr");
    return file;
}

}  // namespace voxc
