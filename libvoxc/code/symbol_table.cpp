/*
 * Keeps the classes of a compilation findable by simple name, by full name and in order of entry,
 * together with slots for the classes and members the language depends on. addClass updates the
 * three indexes together, while offerWellKnownClass fills the slots in a separate call.
 * removeClassesOfSource undoes both for one source, so that the source can be entered again
 * without old class objects lingering. An index or slot added to the table needs its own step
 * there. literalType and numericRank read the slots, so their answers depend on which classes have
 * been offered so far.
 */
#include "code/symbol_table.h"

#include <algorithm>
#include <unordered_set>

namespace voxc {

namespace {
// findClasses returns a reference, so the answer for an unknown name needs an object that outlives
// the call.
const std::vector<std::shared_ptr<ClassSymbol>> kNoClasses;

template <class T>
void fillOnce(std::shared_ptr<T>& slot, const SymbolPtr& s) {
    // The first symbol offered wins, and later ones are ignored until the slot is emptied again.
    if (slot) return;
    if constexpr (std::is_same_v<T, Symbol>) slot = s;
    else slot = symbolAs<T>(s);
}
}  // namespace

SymbolTable::SymbolTable(const ContextPtr& context) : names_(NameTable::instance(context)) {}

std::shared_ptr<SymbolTable> SymbolTable::instance(const ContextPtr& context) {
    return Context::instance<SymbolTable>(context);
}

std::shared_ptr<SymbolApi> SymbolApi::instance(const ContextPtr& context) {
    return Context::instance<SymbolApi>(context);
}

std::shared_ptr<PackageSymbol> SymbolTable::findPackage(const NamePtr& name) const {
    auto it = packages_.find(name);
    return it == packages_.end() ? nullptr : it->second;
}

void SymbolTable::addPackage(const std::shared_ptr<PackageSymbol>& package) {
    if (package) packages_[package->name] = package;
}

// The result refers to the table's own list. Adding or removing classes can change or destroy it,
// so a caller that does so while iterating needs a copy.
const std::vector<std::shared_ptr<ClassSymbol>>& SymbolTable::findClasses(const NamePtr& simpleName) const {
    auto it = bySimpleName_.find(simpleName);
    return it == bySimpleName_.end() ? kNoClasses : it->second;
}

std::shared_ptr<ClassSymbol> SymbolTable::findClass(const NamePtr& packageName, const NamePtr& simpleName) const {
    for (auto& c : findClasses(simpleName)) {
        auto owner = c->getOwner();
        // The kind test keeps out a class nested in another class that happens to bear the
        // package's name.
        if (owner && owner->getKind() == SymbolKind::PACKAGE && owner->name == packageName) return c;
    }
    return nullptr;
}

std::shared_ptr<ClassSymbol> SymbolTable::findClassByFullName(const NamePtr& fullName) const {
    auto it = byFullName_.find(fullName);
    return it == byFullName_.end() ? nullptr : it->second;
}

std::shared_ptr<ClassSymbol> SymbolTable::findClassByFullName(std::string_view fullName) const {
    // The map compares name pointers, so the text must first become the interned name object; a
    // fresh one with the same text would not be found.
    return findClassByFullName(names_->intern(fullName));
}

void SymbolTable::addClass(const std::shared_ptr<ClassSymbol>& cls) {
    if (!cls) return;
    auto& list = bySimpleName_[cls->name];
    auto owner = cls->getOwner();
    // Owners are compared by name, so two package objects of the same name count as one package.
    // Classes without an owner form a group of their own.
    NamePtr package = owner ? owner->name : nullptr;
    for (auto it = list.begin(); it != list.end(); ++it) {
        auto o = (*it)->getOwner();
        if ((o ? o->name : nullptr) == package) {
            // Holds the replaced class while its list entry goes. The weak entries can be matched
            // against it only as long as it is alive.
            auto old = *it;
            list.erase(it);
            // With A and B entered, adding a new A leaves the order B, A. Adding the very same
            // object again also moves it to the end instead of listing it twice.
            std::erase_if(entryOrder_, [&](const std::weak_ptr<ClassSymbol>& w) { return w.lock() == old; });
            break;
        }
    }
    list.push_back(cls);
    // A class without a full name is still found by its simple name and in allClasses().
    if (cls->fullName) byFullName_[cls->fullName] = cls;
    entryOrder_.push_back(cls);
}

std::vector<std::shared_ptr<ClassSymbol>> SymbolTable::allClasses() const {
    std::vector<std::shared_ptr<ClassSymbol>> out;
    // The order list holds weak pointers and keeps no class alive; one that has been destroyed
    // since is skipped.
    for (auto& w : entryOrder_)
        if (auto c = w.lock()) out.push_back(std::move(c));
    return out;
}

namespace {
// Whether the type is, or is made from, a class declared in the source: an array of one, or a template
// instance whose type arguments are.
bool madeFrom(const TypePtr& type, SourceId source) {
    // Arrays are unwrapped at each level of the recursion, so 列表<账户[]> is traced through the
    // argument 账户[] to 账户, whose origin matches the source.
    if (auto array = typeAs<ArrayType>(type)) return madeFrom(array->elementType, source);
    auto cls = classOf(type);
    if (!cls) return false;
    if (cls->origin.source == source) return true;
    if (auto instance = instanceTypeOf(*cls))
        for (const auto& argument : instance->typeArguments)
            if (madeFrom(argument, source)) return true;
    return false;
}
}  // namespace

void SymbolTable::removeClassesOfSource(SourceId source) {
    // A template instance of one of the source's classes (列表<账户>) goes with it: kept, it would hand
    // the old class to every type made from it after the source is entered again.
    std::unordered_set<const ClassSymbol*> leaving;
    // This has to run before the indexes are purged. Types refer to their classes weakly, so once
    // 账户 is destroyed, classOf() on the argument of 列表<账户> is empty and the instance would no
    // longer be recognised. The set's raw pointers are compared, not followed, so they may outlive
    // their classes.
    for (const auto& [name, cls] : byFullName_)
        if (cls && madeFrom(cls->type, source)) leaving.insert(cls.get());
    // Going through the enclosing class lets one test serve classes, methods and the map entry's
    // members alike. An empty symbol, or one outside a class, is not removed.
    auto gone = [&](const SymbolPtr& s) {
        if (!s) return false;
        auto c = s->enclosingClass();
        return c && (c->origin.source == source || leaving.count(c.get()) != 0);
    };
    for (auto it = bySimpleName_.begin(); it != bySimpleName_.end();) {
        std::erase_if(it->second, gone);
        // Names left without classes are dropped, and the iterator returned by erase continues the
        // loop.
        it = it->second.empty() ? bySimpleName_.erase(it) : std::next(it);
    }
    std::erase_if(byFullName_, [&](auto& entry) { return gone(entry.second); });
    std::erase_if(entryOrder_, [&](const std::weak_ptr<ClassSymbol>& w) {
        auto c = w.lock();
        return !c || gone(c);
    });
    // The patterns are keyed by name and hold no class to test, so this relies on byFullName_
    // having been purged above.
    std::erase_if(filePatterns, [&](auto& entry) { return !findClassByFullName(entry.first); });
    std::erase_if(blockTagMethods, [&](auto& entry) { return gone(entry.second); });
    std::erase_if(platformClasses, [&](auto& entry) { return gone(entry.second); });

    // A slot left pointing at a removed class would keep it alive and, for the default base class,
    // make its re-entered replacement look like a second one.
    auto clear = [&](auto& slot) {
        if (gone(slot)) slot = nullptr;
    };
    clear(defaultBase_);
    // The slots are listed by pointer type, since one braced list can hold only one. A new
    // well-known slot must be added to the matching list.
    for (auto* slot : {&intClass, &longClass, &charClass, &boolClass, &byteClass, &floatClass, &doubleClass, &textClass,
                       &iteratorClass, &mapEntryClass, &asyncSchedulerClass})
        clear(*slot);
    for (auto* slot : {&iteratorHasNext, &iteratorNext, &createSingleThreadScheduler, &submitGlobal, &endSubmitGlobal,
                       &submitScheduler, &endSubmitScheduler, &submitMain, &endSubmitMain})
        clear(*slot);
    clear(mapEntryKey);
    clear(mapEntryValue);
}

void SymbolTable::offerWellKnownClass(const std::shared_ptr<ClassSymbol>& cls) {
    if (!cls) return;
    auto owner = cls->getOwner();
    // A class of the same simple name in another package is turned away here, as is one whose
    // owner is not set yet.
    if (!owner || owner->name != names_->basePackage) return;
    const NameTable& n = *names_;
    const NamePtr& name = cls->name;
    auto member = [&](const NamePtr& m) { return cls->members ? cls->members->findByName(m, false) : nullptr; };

    if (name == n.typeInt) fillOnce(intClass, cls);
    else if (name == n.typeLong) fillOnce(longClass, cls);
    else if (name == n.typeChar) fillOnce(charClass, cls);
    else if (name == n.typeBool) fillOnce(boolClass, cls);
    else if (name == n.typeByte) fillOnce(byteClass, cls);
    else if (name == n.typeFloat) fillOnce(floatClass, cls);
    else if (name == n.typeDouble) fillOnce(doubleClass, cls);
    else if (name == n.typeText) fillOnce(textClass, cls);
    else if (name == n.iterator) {
        fillOnce(iteratorClass, cls);
        // Members are taken only from the class that holds the slot, so a second class of that
        // name cannot supply them. Offering the same class again fills member slots that were
        // still empty.
        if (iteratorClass == cls) {
            fillOnce(iteratorHasNext, member(n.hasNext));
            fillOnce(iteratorNext, member(n.next));
        }
    } else if (name == n.mapEntry) {
        fillOnce(mapEntryClass, cls);
        if (mapEntryClass == cls) {
            fillOnce(mapEntryKey, member(n.key));
            fillOnce(mapEntryValue, member(n.value));
        }
    } else if (name == n.asyncScheduler) {
        fillOnce(asyncSchedulerClass, cls);
        if (asyncSchedulerClass == cls) {
            fillOnce(createSingleThreadScheduler, member(n.createSingleThreadScheduler));
            fillOnce(submitGlobal, member(n.submitGlobal));
            fillOnce(endSubmitGlobal, member(n.endSubmitGlobal));
            fillOnce(submitScheduler, member(n.submitScheduler));
            fillOnce(endSubmitScheduler, member(n.endSubmitScheduler));
            fillOnce(submitMain, member(n.submitMain));
            fillOnce(endSubmitMain, member(n.endSubmitMain));
        }
    }
}

TypePtr SymbolTable::literalType(ConstValue::Kind kind) const {
    std::shared_ptr<ClassSymbol> cls;
    switch (kind) {
        case ConstValue::Kind::BOOL: cls = boolClass; break;
        case ConstValue::Kind::INT: cls = intClass; break;
        case ConstValue::Kind::LONG: cls = longClass; break;
        case ConstValue::Kind::FLOAT: cls = floatClass; break;
        case ConstValue::Kind::DOUBLE: cls = doubleClass; break;
        case ConstValue::Kind::CHAR: cls = charClass; break;
        case ConstValue::Kind::TEXT: cls = textClass; break;
        default: break;
    }
    // A class that is present but has no type yet also gives void, as do the kinds not listed
    // above.
    return cls && cls->type ? cls->type : TypePtr(void_);
}

int SymbolTable::numericRank(const std::shared_ptr<ClassSymbol>& cls) const {
    // Needed before the comparisons: while byteClass is still empty, an empty cls would equal it
    // and be ranked 1.
    if (!cls) return 0;
    if (cls == byteClass) return 1;
    if (cls == intClass) return 2;
    if (cls == longClass) return 3;
    if (cls == floatClass) return 4;
    if (cls == doubleClass) return 5;
    return 0;
}

}  // namespace voxc
