/*
 * Keeps the compilation units of a context by source URI and its classes by full name, and wraps
 * loose top-level declarations in a class. Both tables are vectors searched from the front, so
 * they keep insertion order and hold one entry per key. A class entry also points to its unit,
 * which is how removing a source finds the classes to drop. The merger works on the unit alone and
 * does not touch the tables.
 */
#include "tree/tree_table.h"

#include "util/name_table.h"
#include "util/options.h"
#include "util/source_manager.h"
#include "util/trace.h"

namespace voxc {

std::shared_ptr<TreeTable> TreeTable::instance(const ContextPtr& context) {
    return Context::instance<TreeTable>(context);
}

// Compares URIs, not source pointers, so a new source object for the same URI takes over the old
// entry and its position. Class entries are left as they are.
void TreeTable::putUnit(const SourcePtr& source, std::shared_ptr<CompilationUnitTree> unit) {
    Uri uri = source->getUri();
    for (auto& e : units_) {
        if (e.source->getUri() == uri) {
            e.source = source;
            e.unit = std::move(unit);
            return;
        }
    }
    units_.push_back({source, std::move(unit)});
}

std::shared_ptr<CompilationUnitTree> TreeTable::unitOf(const Uri& uri) const {
    for (const auto& e : units_)
        if (e.source->getUri() == uri) return e.unit;
    return nullptr;
}

void TreeTable::putClass(const std::string& fullName, std::shared_ptr<ClassTree> cls,
                         std::shared_ptr<CompilationUnitTree> unit) {
    for (auto& e : classes_) {
        if (e.fullName == fullName) {
            e.cls = std::move(cls);
            e.unit = std::move(unit);
            // The entry is reused in place, so bindings recorded for the previous tree have to be
            // emptied by hand.
            e.bindings.clear();
            return;
        }
    }
    classes_.push_back({fullName, std::move(cls), std::move(unit), {}});
}

bool TreeTable::addBinding(const std::string& classFullName, ComponentBinding binding) {
    for (auto& e : classes_)
        if (e.fullName == classFullName) {
            e.bindings.push_back(std::move(binding));
            return true;
        }
    return false;
}

const std::vector<ComponentBinding>& TreeTable::bindingsOf(const std::string& classFullName) const {
    // The result is a reference, so a class without an entry needs a vector that outlives the
    // call.
    static const std::vector<ComponentBinding> none;
    const ClassEntry* entry = findClass(classFullName);
    return entry ? entry->bindings : none;
}

// The pointer leads into the vector: adding a class or removing a source can move the entries, so
// it must not be kept across such calls.
const TreeTable::ClassEntry* TreeTable::findClass(const std::string& fullName) const {
    for (const auto& e : classes_)
        if (e.fullName == fullName) return &e;
    return nullptr;
}

void TreeTable::removeTreesBySource(const SourcePtr& source) {
    Uri uri = source->getUri();
    std::shared_ptr<CompilationUnitTree> removed;
    for (auto it = units_.begin(); it != units_.end(); ++it) {
        if (it->source->getUri() == uri) {
            // Holds the unit after its entry is erased; the class entries are matched against this
            // pointer below.
            removed = it->unit;
            traceLine("TreeTable::removeTreesBySource, remove unit: " + source->getPath());
            units_.erase(it);
            break;
        }
    }
    if (!removed) return;
    TraceLines log;
    // One pass that closes the gaps, in order: erasing entry by entry would move the rest every time.
    size_t kept = 0;
    // With classes a, b, c, d where a and c belong to the unit, b moves to slot 0 and d to slot 1,
    // kept ends at 2 and the tail from there is erased.
    for (size_t i = 0; i < classes_.size(); ++i) {
        if (classes_[i].unit == removed) {
            log.add("TreeTable::removeTreesBySource, remove ClassWithUnit: " + classes_[i].fullName +
                    ", path: " + source->getPath());
            continue;
        }
        // An entry already in its place is skipped, since moving it onto itself could empty its
        // contents.
        if (kept != i) classes_[kept] = std::move(classes_[i]);
        ++kept;
    }
    classes_.erase(classes_.begin() + kept, classes_.end());
}

std::shared_ptr<CompilationUnitMerger> CompilationUnitMerger::instance(const ContextPtr& context) {
    return Context::instance<CompilationUnitMerger>(context);
}

// Turns the definitions [variable a, class C, method m] into [new class with a and m, C]; both
// groups keep their order. A second call finds nothing loose and changes nothing.
void CompilationUnitMerger::merge(const std::shared_ptr<CompilationUnitTree>& unit) {
    auto context = context_.lock();
    if (!unit || !context) return;
    std::vector<StmtPtr> moved;
    std::vector<TreePtr> kept;
    for (auto& d : unit->definitions) {
        auto k = d->getKind();
        if (k == TreeKind::VARIABLE || k == TreeKind::METHOD || k == TreeKind::EVENT)
            moved.push_back(std::static_pointer_cast<StatementTree>(d));
        else kept.push_back(d);
    }
    if (moved.empty()) return;
    auto names = NameTable::instance(context);
    auto cls = std::make_shared<ClassTree>();
    cls->source = unit->source;
    // The range runs from the first moved declaration to the last, so it can also span definitions
    // that stay outside the class.
    cls->start = moved.front()->start;
    cls->end = moved.back()->end;
    SourcePtr source = SourceManager::instance(context)->sourceOf(unit->source);
    NamePtr name = names->error;
    if (source) {
        std::string file = source->getName();
        size_t dot = file.rfind('.');
        // Cuts at the last dot: "a.b.x" gives "a.b". A name whose only dot comes first, like ".x",
        // is kept whole instead of becoming empty. Without a source the error name stays.
        name = names->intern(dot == std::string::npos || dot == 0 ? file : file.substr(0, dot));
    }
    cls->name = std::make_shared<IdentifierTree>();
    cls->name->source = unit->source;
    cls->name->start = cls->start;
    // The name is not written in the source, so its range is empty, at the start of the class.
    cls->name->end = cls->start;
    cls->name->name = name;
    if (Options::instance(context)->platform == TargetPlatform::ANDROID) {
        auto super = std::make_shared<IdentifierTree>();
        super->source = unit->source;
        super->start = super->end = cls->start;
        super->name = names->intern("窗口");
        cls->superclass = super;
    }
    cls->members = std::move(moved);
    kept.insert(kept.begin(), cls);
    unit->definitions = std::move(kept);
}

}  // namespace voxc
