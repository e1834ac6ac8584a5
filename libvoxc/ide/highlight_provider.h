#pragma once
// Semantic highlighting: a kind and tags for every declared or referenced name of a file, so that
// the editor can colour names by what they stand for.
#include <vector>

#include "code/symbol.h"
#include "ide/ide_provider_base.h"
#include "ide/ide_records.h"
#include "tree/tree_visitor.h"

namespace voxc {

// Walks a unit depth-first in source order; each declaration name, each identifier that attribution
// resolved (packages aside) and each part of an annotation's name adds one entry.
class HighlightVisitor : public TreeWalker<int> {
public:
    // Every entry of the unit, in walk order.
    static std::vector<SemanticHighlight> highlightsOf(const std::shared_ptr<CompilationUnitTree>& unit);

    void visitClass(const std::shared_ptr<ClassTree>& t, int) override;
    void visitVariable(const std::shared_ptr<VariableTree>& t, int) override;
    void visitMethod(const std::shared_ptr<MethodTree>& t, int) override;
    void visitEvent(const std::shared_ptr<EventTree>& t, int) override;
    void visitIdentifier(const std::shared_ptr<IdentifierTree>& t, int) override;
    void visitAnnotation(const std::shared_ptr<AnnotationTree>& t, int) override;

private:
    // The name of an annotation, "废弃使用" or "附加清单.组件配置": every identifier of it is ANNOTATION.
    class AnnotationNameHighlightVisitor : public TreeWalker<int> {
    public:
        explicit AnnotationNameHighlightVisitor(HighlightVisitor& outer) : outer_(outer) {}
        void visitIdentifier(const std::shared_ptr<IdentifierTree>& t, int) override;
        void visitFieldAccess(const std::shared_ptr<FieldAccessTree>& t, int) override;

    private:
        HighlightVisitor& outer_;
    };

    void add(const Tree* name, ElementKind kind, const SymbolPtr& tagsOf);

    std::vector<SemanticHighlight> highlights_;
};

class IDEHighlightProvider : public IDEProviderBase {
public:
    using IDEProviderBase::IDEProviderBase;
    HighlightResult highlight(const CompiledFile& file) const;
};

}  // namespace voxc
