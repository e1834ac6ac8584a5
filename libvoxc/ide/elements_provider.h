#pragma once
// The outline of one file and the search of the whole project's declarations by a keyword.
#include <string>
#include <vector>

#include "ide/ide_provider_base.h"
#include "ide/ide_records.h"
#include "tree/tree_visitor.h"

namespace voxc {

// Collects the classes, variables, methods and event handlers whose name holds the keyword (a handler
// also when its target's name does); only classes are entered, to reach their members.
class KeywordSearchVisitor : public TreeVisitor<void, int> {
public:
    // The declarations of the unit whose name holds the keyword, in source order.
    static std::vector<TreePtr> search(const std::string& keyword, const std::shared_ptr<CompilationUnitTree>& unit);

    void visitCompilationUnit(const std::shared_ptr<CompilationUnitTree>& t, int) override;
    void visitClass(const std::shared_ptr<ClassTree>& t, int) override;
    void visitVariable(const std::shared_ptr<VariableTree>& t, int) override;
    void visitMethod(const std::shared_ptr<MethodTree>& t, int) override;
    void visitEvent(const std::shared_ptr<EventTree>& t, int) override;

private:
    explicit KeywordSearchVisitor(const std::string& keyword) : keyword_(keyword) {}
    bool matches(const std::string& text) const { return text.find(keyword_) != std::string::npos; }
    void collectIfNamed(const TreePtr& t);

    const std::string& keyword_;
    std::vector<TreePtr> found_;
};

class IDEElementsProvider : public IDEProviderBase {
public:
    using IDEProviderBase::IDEProviderBase;
    // Each class of the file with its variables, methods and event handlers, in source order.
    SourceElementsResult sourceElements(const CompiledFile& file) const;
    // Over what earlier compilations left in the tree table; nothing is recompiled.
    WorkspaceElementsResult workspaceElements(const std::string& keyword) const;
};

}  // namespace voxc
