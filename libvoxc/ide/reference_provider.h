#pragma once
// Find references: every identifier of the project that stands for the symbol under the cursor.
#include <memory>
#include <vector>

#include "code/symbol.h"
#include "ide/ide_provider_base.h"
#include "ide/ide_records.h"
#include "util/source_manager.h"

namespace voxc {

// Collects the places that name the target: identifiers carrying an equal symbol (by SymbolComparator,
// so trees of files recompiled since still match), and members after a dot that resolved to it.
// Declared names are not visited, so a declaration is never among its own references.
class ReferenceVisitor : public TreeWalker<int> {
public:
    ReferenceVisitor(SymbolPtr target, std::shared_ptr<SourceManager> sources)
        : target_(std::move(target)), sources_(std::move(sources)) {}

    void visitIdentifier(const std::shared_ptr<IdentifierTree>& t, int p) override;
    void visitFieldAccess(const std::shared_ptr<FieldAccessTree>& t, int p) override;

    std::vector<Location>& locations() { return locations_; }

    // Every unit of the context's tree table, walked in the table's order.
    static std::vector<Location> inProject(const ContextPtr& context, const SymbolPtr& target);

private:
    bool refersToTarget(const SymbolPtr& symbol);
    void add(const Tree& name);

    SymbolPtr target_;
    std::shared_ptr<SourceManager> sources_;
    SymbolComparator comparator_;
    std::vector<Location> locations_;
};

class IDEReferenceProvider : public IDEProviderBase {
public:
    using IDEProviderBase::IDEProviderBase;
    ReferenceResult findReferences(const CompiledFile& file, const CursorParams& params) const;
};

}  // namespace voxc
