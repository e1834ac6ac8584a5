/*
 * Keeps a symbol's annotation entries, answers questions about its owners, and identifies symbols
 * by name and owner instead of by object. The comparator dispatches on kind, compares names, then
 * re-enters `equals` for owners and nested symbols; its two pending lists are shared by those
 * nested calls and stop them from circling. The stringifier keeps no state and builds its text
 * from the names along the owner chain.
 */
#include "code/symbol.h"

#include <algorithm>

#include "code/scope.h"

namespace voxc {

namespace {
// Returned by reference from `property` and `nameText`, so it needs static lifetime; a temporary
// would dangle.
const std::string kEmptyText;

// Marks a pair as under comparison for the lifetime of the guard.
struct PendingPair {
    std::vector<std::pair<const Symbol*, const Symbol*>>& list;
    PendingPair(std::vector<std::pair<const Symbol*, const Symbol*>>& l, const Symbol* a, const Symbol* b) : list(l) {
        list.emplace_back(a, b);
    }
    // Pops the last entry, whichever it is, so guards on one list must end in reverse order of
    // creation, as nested block scopes ensure.
    ~PendingPair() { list.pop_back(); }
};

bool isPending(const std::vector<std::pair<const Symbol*, const Symbol*>>& list, const Symbol* a, const Symbol* b) {
    return std::find(list.begin(), list.end(), std::make_pair(a, b)) != list.end();
}
}  // namespace

void Symbol::setProperty(const NamePtr& key, std::string value) {
    for (auto& [k, v] : properties)
        if (k == key) {
            v = std::move(value);
            return;
        }
    properties.emplace_back(key, std::move(value));
}

// An entry holding empty text looks the same as a missing one here; `hasProperty` tells them
// apart. The reference points into `properties` and may dangle once an entry is added.
const std::string& Symbol::property(const NamePtr& key) const {
    for (auto& [k, v] : properties)
        if (k == key) return v;
    return kEmptyText;
}

bool Symbol::hasProperty(const NamePtr& key) const {
    for (auto& entry : properties)
        if (entry.first == key) return true;
    return false;
}

std::shared_ptr<ClassSymbol> Symbol::enclosingClass() const {
    if (getKind() == SymbolKind::CLASS)
        return std::static_pointer_cast<ClassSymbol>(std::const_pointer_cast<Symbol>(shared_from_this()));
    // Owner chains are short and acyclic by construction; the bound only guards against a broken one.
    SymbolPtr s = getOwner();
    for (int steps = 0; s && steps < 64; ++steps, s = s->getOwner())
        if (s->getKind() == SymbolKind::CLASS) return std::static_pointer_cast<ClassSymbol>(s);
    return nullptr;
}

const std::string& Symbol::nameText() const { return name ? name->getString() : kEmptyText; }

// Defined here because the header only forward-declares MutableScope, and creating one needs the
// complete type.
ClassSymbol::ClassSymbol() : members(std::make_shared<MutableScope>()) {}

// ---- SymbolComparator ----------------------------------------------------------------------------

bool SymbolComparator::equals(const SymbolPtr& a, const SymbolPtr& b) {
    if (a == b) return true;
    if (!a || !b || a->getKind() != b->getKind()) return false;
    // The qualified call bypasses the override, which would lead straight back into `equals`
    // without end. Kinds are known to match by now, which makes the static casts in the visit
    // methods valid.
    return SymbolVisitor::visitSymbol(a, b);
}

bool SymbolComparator::ownersEqual(const Symbol& a, const Symbol& b) {
    SymbolPtr oa = a.getOwner(), ob = b.getOwner();
    // Must come before `equals`: a pair already under comparison would otherwise be entered again
    // through its own parameters or type parameters.
    if (oa && ob && (isPending(pending_, oa.get(), ob.get()) || isPending(pendingClasses_, oa.get(), ob.get())))
        return true;
    return equals(oa, ob);
}

bool SymbolComparator::visitPackage(const std::shared_ptr<PackageSymbol>& a, const SymbolPtr& b) {
    return a->name == b->name;
}

bool SymbolComparator::visitClass(const std::shared_ptr<ClassSymbol>& a, const SymbolPtr& b) {
    auto cb = std::static_pointer_cast<ClassSymbol>(b);
    if (a->fullName != cb->fullName || !ownersEqual(*a, *cb)) return false;
    if (a->typeParameters.size() != cb->typeParameters.size()) return false;
    // Type parameters of the two classes are matched by name while the classes are compared; otherwise
    // a template class would never equal itself from another compilation.
    PendingPair guard(pendingClasses_, a.get(), cb.get());
    for (size_t i = 0; i < a->typeParameters.size(); ++i)
        if (!equals(a->typeParameters[i], cb->typeParameters[i])) return false;
    return true;
}

// Two distinct type variables are equal only while `visitClass` is comparing their owners. For two
// copies of a class with parameter T, the pending pair is found and the names decide; asked about
// directly, the same two T objects compare unequal.
bool SymbolComparator::visitTypeVar(const std::shared_ptr<TypeVarSymbol>& a, const SymbolPtr& b) {
    SymbolPtr oa = a->getOwner(), ob = b->getOwner();
    return oa && ob && isPending(pendingClasses_, oa.get(), ob.get()) && a->name == b->name;
}

bool SymbolComparator::visitVar(const std::shared_ptr<VarSymbol>& a, const SymbolPtr& b) {
    return a->name == b->name && ownersEqual(*a, *b);
}

bool SymbolComparator::visitMethod(const std::shared_ptr<MethodSymbol>& a, const SymbolPtr& b) {
    auto mb = std::static_pointer_cast<MethodSymbol>(b);
    // Methods are told apart by name, parameter count and parameter names in order; types are not
    // consulted.
    if (a->name != mb->name || a->parameters.size() != mb->parameters.size()) return false;
    {
        // A parameter's owner is the method itself: while the two methods are being compared, their
        // parameters' owners count as equal, which ends the recursion.
        PendingPair guard(pending_, a.get(), mb.get());
        for (size_t i = 0; i < a->parameters.size(); ++i)
            if (!equals(a->parameters[i], mb->parameters[i])) return false;
    }
    // Runs after the guard is gone, since the methods' own owners need a real comparison; two
    // missing owners count as equal.
    return ownersEqual(*a, *mb);
}

bool SymbolComparator::visitEvent(const std::shared_ptr<EventSymbol>& a, const SymbolPtr& b) {
    auto eb = std::static_pointer_cast<EventSymbol>(b);
    return equals(a->eventDeclaration, eb->eventDeclaration) && a->name == eb->name && ownersEqual(*a, *eb);
}

// ---- SymbolStringifier ---------------------------------------------------------------------------

std::string SymbolStringifier::ownerChain(const Symbol& s) {
    std::vector<SymbolPtr> chain;
    for (SymbolPtr o = s.getOwner(); o && chain.size() < 64; o = o->getOwner()) chain.push_back(o);
    std::string out;
    // Collected nearest first, written outermost first: for a variable in method f of class A in
    // package P, the chain f, A, P becomes "P.A.f.", with the trailing dot ready for the symbol's
    // own name.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) out += (*it)->nameText() + ".";
    return out;
}

std::string SymbolStringifier::visitPackage(const std::shared_ptr<PackageSymbol>& s) { return "_pkg_" + s->nameText(); }

std::string SymbolStringifier::visitClass(const std::shared_ptr<ClassSymbol>& s) {
    return "_class_" + (s->fullName ? s->fullName->getString() : s->nameText());
}

std::string SymbolStringifier::visitTypeVar(const std::shared_ptr<TypeVarSymbol>& s) {
    // The owner's whole key is embedded: T of a class with full name P.A gives
    // "_typevar__class_P.A.T". Without a living owner that part is empty.
    return "_typevar_" + key(s->getOwner()) + "." + s->nameText();
}

std::string SymbolStringifier::visitVar(const std::shared_ptr<VarSymbol>& s) {
    return "_var_" + ownerChain(*s) + s->nameText();
}

std::string SymbolStringifier::visitMethod(const std::shared_ptr<MethodSymbol>& s) {
    return "_method_" + ownerChain(*s) + s->nameText();
}

std::string SymbolStringifier::visitEvent(const std::shared_ptr<EventSymbol>& s) {
    return "_event_" + ownerChain(*s) + key(s->eventDeclaration) + "_" + s->nameText();
}

}  // namespace voxc
