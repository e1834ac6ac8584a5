/*
 * Parses a source into one compilation unit, either directly or by folding a tree of child sources
 * into it. In the tree case each source is parsed on its own, its definitions are moved into the
 * single holder found in its parent's unit, and then its own children are merged into it in the
 * same way. Units share their trees by pointer, so what a grandchild adds to a child's method also
 * appears in the root unit. Placement problems are reported and the walk goes on.
 */
#include "parse/tree_source_parser.h"

#include <stdexcept>

#include "diag/messages.h"
#include "util/options.h"

namespace voxc {

TreeSourceParser::TreeSourceParser(const ContextPtr& context, SourcePtr source, bool allowEmptyElements)
    : context_(context), source_(std::move(source)), allowEmpty_(allowEmptyElements),
      merger_(CompilationUnitMerger::instance(context)) {}

std::shared_ptr<CompilationUnitTree> TreeSourceParser::parseCompilationUnit() {
    if (!Options::instance(context_)->treeSources) {
        // With the option off, child sources are reported as fatal rather than left out of the
        // unit unnoticed.
        if (!source_->childSources().empty())
            Messages::instance(context_)->fatal(Catalogue::instance().format("parse.tree-source.unsupported"));
        auto unit = SourceParser(context_, source_, allowEmpty_).parseCompilationUnit();
        merger_->merge(unit);
        return unit;
    }
    // The root has no parent, so its definitions stay where they are and only its children are
    // placed.
    return merge(nullptr, source_);
}

namespace {

// Picks the definitions of the given kinds, in source order. The cast is unchecked, so T must fit
// every kind in the list.
template <class T>
std::vector<std::shared_ptr<T>> definitionsOf(const CompilationUnitTree& unit, std::initializer_list<TreeKind> kinds) {
    std::vector<std::shared_ptr<T>> out;
    for (const auto& d : unit.definitions)
        for (TreeKind k : kinds)
            if (d->getKind() == k) out.push_back(std::static_pointer_cast<T>(d));
    return out;
}

// Tells which definitions of a child source may be appended to a method, event or loop body. Any
// other kind, a METHOD for instance, is reported as invalid by merge.
bool isBlockStatement(TreeKind k) {
    switch (k) {
        case TreeKind::IF:
        case TreeKind::WHILE_LOOP:
        case TreeKind::FOR_LOOP:
        case TreeKind::FOR_EACH:
        case TreeKind::SWITCH:
        case TreeKind::EVENT:
        case TreeKind::CODE_STATEMENT:
        case TreeKind::EXPRESSION_STATEMENT: return true;
        default: return false;
    }
}

}  // namespace

std::shared_ptr<CompilationUnitTree> TreeSourceParser::merge(const std::shared_ptr<CompilationUnitTree>& parent,
                                                             const SourcePtr& source) {
    auto unit = SourceParser(context_, source, allowEmpty_).parseCompilationUnit();
    if (parent) {
        auto messages = Messages::instance(context_);
        const Catalogue& cat = Catalogue::instance();
        std::string child = source->getPath();
        // Stays empty when the parent's unit has no known source, so the message can still be
        // formatted.
        std::string parentPath =
            parent->source != kNoSource && SourceManager::instance(context_)->sourceOf(parent->source)
                ? SourceManager::instance(context_)->sourceOf(parent->source)->getPath()
                : std::string();
        auto placementError = [&](const char* key) { messages->error(cat.format(key, {child, parentPath})); };
        auto invalid = [&](const TreePtr& t) {
            reportAt(*messages, SourceManager::instance(context_)->uriOf(t->source), t->range(),
                     int32_t(LogLevel::ERROR), "merge.tree.invalid");
        };
        std::shared_ptr<BlockTree> target;
        bool placeStatements = false;
        // The level of the parent's unit, not of the child's, decides where the child's
        // definitions go. Each level needs exactly one holder: with none or several, a single
        // error names both paths and none of the child's definitions is placed.
        if (parent->level == CLASS_LEVEL) {
            auto classes = definitionsOf<ClassTree>(*parent, {TreeKind::CLASS});
            if (classes.empty()) placementError("merge.top-level.classdef.empty");
            else if (classes.size() > 1) placementError("merge.top-level.classdef.too-much");
            else
                for (auto& d : unit->definitions) {
                    TreeKind k = d->getKind();
                    if (k == TreeKind::METHOD || k == TreeKind::EVENT)
                        classes[0]->members.push_back(std::static_pointer_cast<StatementTree>(d));
                    else if (k == TreeKind::CODE_STATEMENT)
                        classes[0]->codeStatements.push_back(std::static_pointer_cast<CodeStatementTree>(d));
                    else invalid(d);
                }
        } else if (parent->level == MEMBER_LEVEL) {
            // Methods and events count together, so a parent with one of each already has too
            // many.
            auto members = definitionsOf<MethodTree>(*parent, {TreeKind::METHOD, TreeKind::EVENT});
            if (members.empty()) placementError("merge.member.def.empty");
            else if (members.size() > 1) placementError("merge.member.def.too-much");
            else target = members[0]->body, placeStatements = true;
        } else {
            // Only loops and events can hold a child's statements here. An IF or SWITCH in the
            // parent is passed over, although isBlockStatement lets a child bring one in.
            std::vector<std::shared_ptr<StatementTree>> holders;
            for (const auto& d : parent->definitions) {
                TreeKind k = d->getKind();
                if (k == TreeKind::WHILE_LOOP || k == TreeKind::FOR_LOOP || k == TreeKind::FOR_EACH ||
                    k == TreeKind::EVENT)
                    holders.push_back(std::static_pointer_cast<StatementTree>(d));
            }
            if (holders.empty()) placementError("merge.statement.def.empty");
            else if (holders.size() > 1) placementError("merge.statement.def.too-much");
            else {
                placeStatements = true;
                if (holders[0]->getKind() == TreeKind::EVENT)
                    target = std::static_pointer_cast<EventTree>(holders[0])->body;
                else target = std::static_pointer_cast<LoopTree>(holders[0])->body;
            }
        }
        if (placeStatements) {
            for (auto& d : unit->definitions) {
                // A holder without a body leaves target null, and then each definition of the
                // child is reported. Otherwise statements are appended: if the body has 2 and the
                // first child brings 3, they take indexes 2 to 4, and the next child's start at 5.
                if (isBlockStatement(d->getKind()) && target)
                    target->statements.push_back(std::static_pointer_cast<StatementTree>(d));
                else invalid(d);
            }
        }
    }
    // Children go into this source's unit, not into the parent's, and also when this unit could
    // not be placed itself, so errors further down are still reported. Null children are skipped.
    for (const auto& child : source->childSources())
        if (child) merge(unit, child);
    return unit;
}

StmtPtr TreeSourceParser::parseStatement() {
    throw std::runtime_error("TreeSourceParser::parseStatement(), Not implemented");
}
ExprPtr TreeSourceParser::parseExpression() {
    throw std::runtime_error("TreeSourceParser::parseExpression(), Not implemented");
}
ExprPtr TreeSourceParser::parseType() { throw std::runtime_error("TreeSourceParser::parseType(), Not implemented"); }
std::shared_ptr<CodeStatementTree> TreeSourceParser::parseCode() {
    throw std::runtime_error("TreeSourceParser::parseCode(), Not implemented");
}
std::shared_ptr<KVLEntity> TreeSourceParser::parseKVLEntity() {
    // A new SourceParser is built for each call, so no reading position is kept between calls.
    return SourceParser(context_, source_, allowEmpty_).parseKVLEntity();
}

}  // namespace voxc
