#include "ide/ide_provider_base.h"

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
std::string sourceNameOf(const Uri& uri) {
    size_t slash = uri.path.find_last_of('/');
    return slash == std::string::npos ? uri.path : uri.path.substr(slash + 1);
}

void IDEProviderBase::forget(const Uri& uri) {
    forgetSource(std::make_shared<StringSource>(sourceNameOf(uri), "", uri));
}

void IDEProviderBase::forgetSource(const SourcePtr& source) {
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

std::shared_ptr<CompilationUnitTree> IDEProviderBase::recompile(const Uri& uri) {
    auto messages = Messages::instance(context_);
    if (messages->hasFatalError()) {
        errorLine("IDEProviderBase::recompile: Messages::instance(context_)->hasFatalError() == true");
        return nullptr;
    }
    DocumentPtr document = workspace_->find(uri);
    if (!document) {
        traceLine("IDEProviderBase::recompile, source is nullptr: " + uri.toString());
        return nullptr;
    }
    std::string text = document->text();
    // Named like the full compilation names the file, so its top-level members keep their class.
    SourcePtr source = std::make_shared<StringSource>(sourceNameOf(uri), text, uri);
    auto collector = std::dynamic_pointer_cast<IDELintProvider::DiagnosticCollector>(messages->handler());
    // Without the service's own collector nothing tells what a compilation reported.
    auto nothingReported = [&] {
        if (!collector) return false;
        const std::vector<Diagnostic>* list = collector->find(uri);
        return !list || list->empty();
    };
    CompiledText& compiled = document->compiled;
    if (recompileEditedMember(context_, source, text, nothingReported, compiled, workspace_->generation()) ==
        MemberRecompile::DONE) {
        compiled.text = std::move(text);
        return TreeTable::instance(context_)->unitOf(uri);
    }
    forgetSource(source);

    auto unit = phases::parseSource(context_, source);
    phases::enterUnit(context_, unit);
    if (!messages->hasFatalError()) phases::attributeUnit(context_, unit);
    workspace_->advance();
    compiled = {unit, std::move(text), !messages->hasFatalError() && nothingReported(), workspace_->generation()};
    return unit;
}

std::shared_ptr<CompilationUnitTree> IDEProviderBase::recompileFor(const IDERequestToken& token, const Uri& uri,
                                                                   std::string_view request) {
    auto root = recompile(uri);
    if (root && !token.canceled) return root;
    traceLine(std::string(request) + ", recompile: root is nullptr or request canceled");
    return nullptr;
}

std::shared_ptr<Symbol> IDEProviderBase::getSymbolFromTreePath(const TreePathPtr& path) const {
    if (!path || !path->leaf()) {
        traceLine("IDEProviderBase::getSymbolFromTreePath, path or leaf is nullptr");
        return nullptr;
    }
    const TreePtr& leaf = path->leaf();
    switch (leaf->getKind()) {
        case TreeKind::IDENTIFIER: return std::static_pointer_cast<IdentifierTree>(leaf)->symbol;
        case TreeKind::FIELD_ACCESS: return std::static_pointer_cast<FieldAccessTree>(leaf)->symbol;
        case TreeKind::CLASS: return std::static_pointer_cast<ClassTree>(leaf)->symbol;
        case TreeKind::VARIABLE: return std::static_pointer_cast<VariableTree>(leaf)->symbol;
        case TreeKind::METHOD:
        case TreeKind::EVENT: return std::static_pointer_cast<MethodTree>(leaf)->symbol;
        case TreeKind::METHOD_INVOKE: return std::static_pointer_cast<MethodInvokeTree>(leaf)->method;
        case TreeKind::ANNOTATION: {
            const ExprPtr& name = std::static_pointer_cast<AnnotationTree>(leaf)->name;
            if (auto id = treeAs<IdentifierTree>(name)) return id->symbol;
            if (auto access = treeAs<FieldAccessTree>(name)) return access->symbol;
            return nullptr;
        }
        default: return nullptr;
    }
}

std::shared_ptr<Symbol> IDEProviderBase::getSymbolFromTreePath(const TreePathPtr& path, Range& identifierRange) const {
    if (!path || !path->leaf()) return getSymbolFromTreePath(path);
    const TreePtr& leaf = path->leaf();
    auto nameRange = [](const std::shared_ptr<IdentifierTree>& name, const Tree& whole) {
        return name ? name->range() : whole.range();
    };
    switch (leaf->getKind()) {
        case TreeKind::IDENTIFIER: identifierRange = leaf->range(); break;
        case TreeKind::FIELD_ACCESS:
            identifierRange = nameRange(std::static_pointer_cast<FieldAccessTree>(leaf)->member, *leaf);
            break;
        case TreeKind::VARIABLE:
        case TreeKind::METHOD:
        case TreeKind::CLASS:
            identifierRange = nameRange(std::static_pointer_cast<AnnotatedTree>(leaf)->name, *leaf);
            break;
        case TreeKind::EVENT: {
            auto event = std::static_pointer_cast<EventTree>(leaf);
            Range name = nameRange(event->name, *event);
            identifierRange = {event->target ? event->target->start : name.start, name.end};
            break;
        }
        default: return nullptr;
    }
    return getSymbolFromTreePath(path);
}

}  // namespace voxc
