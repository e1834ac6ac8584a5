/*
 * Checks the compiler's symbol model: the class table, nested scopes, the symbols themselves, and
 * the helpers that turn a symbol into a key, compare two symbols or copy one. All tests but the
 * one for an unknown kind build a small world through a Universe, whose helpers enter classes,
 * members and parameters, and then query the result. Many checks turn on whether two pointers name
 * the same object, not on equal content. Order of entry matters too, both for lookups by name and
 * for the slots that hold well-known classes.
 */
#include <gtest/gtest.h>

#include "code/scope.h"
#include "code/symbol_copier.h"
#include "code_helpers.h"

namespace voxc {
namespace {
using test::Universe;

TEST(SymbolTable, ClassesOfOneSimpleNameInTwoPackagesAreKeptInOrderOfEntry) {
    Universe u;
    auto a = u.cls("甲包", "按钮");
    auto b = u.cls("乙包", "按钮");
    // This is a reference to the table's own list, not a copy. The checks after the class is
    // entered again read the new state through it without another lookup.
    auto& found = u.table->findClasses(u.n("按钮"));
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0], a);
    EXPECT_EQ(found[1], b);
    EXPECT_EQ(u.table->findClass(u.n("乙包"), u.n("按钮")), b);
    EXPECT_EQ(u.table->findClass(u.n("丙包"), u.n("按钮")), nullptr);
    EXPECT_EQ(u.table->findClassByFullName("甲包.按钮"), a);
    EXPECT_TRUE(u.table->findClasses(u.n("没有")).empty());
    EXPECT_EQ(u.table->findPackage(u.n("没有")), nullptr);

    // Entering the class of a package again replaces it and moves it to the end.
    auto a2 = u.cls("甲包", "按钮");
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0], b);
    EXPECT_EQ(found[1], a2);
    EXPECT_EQ(u.table->findClassByFullName("甲包.按钮"), a2);
    EXPECT_EQ(u.table->allClasses(), (std::vector<std::shared_ptr<ClassSymbol>>{b, a2}));
}

TEST(SymbolTable, RemovingASourceDropsItsClassesAndTheSlotsThatPointAtThem) {
    Universe u;
    // The last argument is the number of the source that declares the class. Sources 7 and 8 share
    // a package here, and source 7 also has a class in a second package, so removal has to go by
    // source and not by package.
    auto text = u.cls("岚枢.基本", "文本", nullptr, {}, 7);
    auto keep = u.cls("岚枢.基本", "整数", nullptr, {}, 8);
    auto mine = u.cls("我的", "文本", nullptr, {}, 7);
    u.table->setDefaultBaseClass(mine);
    EXPECT_EQ(u.table->textClass, text);
    EXPECT_EQ(u.table->intClass, keep);

    u.table->removeClassesOfSource(7);
    EXPECT_TRUE(u.table->findClasses(u.n("文本")).empty());
    EXPECT_EQ(u.table->findClassByFullName("我的.文本"), nullptr);
    EXPECT_EQ(u.table->textClass, nullptr);
    EXPECT_EQ(u.table->defaultBaseClass(), nullptr) << "a re-entered base class must not count as a second one";
    EXPECT_EQ(u.table->intClass, keep);
    EXPECT_EQ(u.table->allClasses(), (std::vector<std::shared_ptr<ClassSymbol>>{keep}));
}

TEST(SymbolTable, WellKnownSlotsTakeTheFirstClassOfTheBasePackageAndItsMembers) {
    Universe u;
    u.cls("别的包", "整数");
    EXPECT_EQ(u.table->intClass, nullptr) << "only package 岚枢.基本 fills the slots";
    auto iter = u.cls("岚枢.基本", "遍历器", nullptr, {"T"});
    EXPECT_EQ(u.table->iteratorClass, iter);
    EXPECT_EQ(u.table->iteratorNext, nullptr) << "members are not entered yet";
    auto next = u.member<MethodSymbol>(iter, "下一个");
    auto hasNext = u.member<MethodSymbol>(iter, "还有下一个");
    // The class was offered when it was entered, before it had members, so the slots for its
    // methods stayed null. Offering it again once the members exist fills them.
    u.table->offerWellKnownClass(iter);
    EXPECT_EQ(u.table->iteratorNext, next);
    EXPECT_EQ(u.table->iteratorHasNext, hasNext);
    // The table replaces a class entered again under the same package and name, but the slot does
    // not follow: it keeps the first class even when the second is offered outright.
    auto second = u.cls("岚枢.基本", "遍历器", nullptr, {"T"}, 2);
    u.table->offerWellKnownClass(second);
    EXPECT_EQ(u.table->iteratorClass, iter) << "later classes are ignored";
    EXPECT_NE(u.table->variantType(), nullptr);
    EXPECT_EQ(u.table->variantType(), SymbolTable::instance(u.context)->variantType());
}

TEST(Scope, NamesAreLookedUpInOrderAndThroughParents) {
    Universe u;
    auto cls = u.cls("包", "甲");
    auto getter = u.member<MethodSymbol>(cls, "值");
    auto setter = u.member<MethodSymbol>(cls, "值");
    auto other = u.member<VarSymbol>(cls, "别的");
    const Scope& members = *cls->members;
    EXPECT_EQ(members.symbolsByName(u.n("值")), (std::vector<SymbolPtr>{getter, setter}));
    EXPECT_EQ(members.findByName(u.n("值"), false), getter);

    // Builds a chain of three scopes: inner, then outer, then the members of the class. The name 值
    // stands in the outer two, so the lookups below show both the order of the search and where it
    // stops.
    auto outer = std::make_shared<MutableScope>(cls->members);
    auto outerVal = std::make_shared<VarSymbol>();
    outerVal->name = u.n("值");
    outer->add(outerVal);
    auto inner = std::make_shared<MutableScope>(outer);
    EXPECT_TRUE(inner->isEmpty());
    EXPECT_EQ(inner->findByName(u.n("值"), true), outerVal) << "the innermost scope with the name wins";
    EXPECT_EQ(inner->findByName(u.n("值"), false), nullptr);
    EXPECT_EQ(inner->findByName(u.n("别的"), true), other);
    EXPECT_EQ(inner->symbolsByName(u.n("值"), true), (std::vector<SymbolPtr>{outerVal, getter, setter}));
    // The four are the variable in the outer scope and the three class members; the inner scope
    // adds none.
    EXPECT_EQ(inner->allSymbols(true).size(), 4u);
    EXPECT_TRUE(outer->contains(outerVal));
    EXPECT_FALSE(inner->contains(outerVal)) << "contains does not search parents";
    auto lookalike = std::make_shared<VarSymbol>(*outerVal);
    EXPECT_FALSE(outer->contains(lookalike)) << "contains tests identity";
    EXPECT_TRUE(outer->remove(outerVal));
    // The parent still holds three members, so emptiness is judged by the scope's own entries.
    EXPECT_TRUE(outer->isEmpty());
}

TEST(Symbol, PropertiesAreReplacedByNameAndReadAsEmptyWhenMissing) {
    Universe u;
    VarSymbol v;
    v.setProperty(u.names->prefixCode, "甲");
    v.setProperty(u.names->suffixCode, "乙");
    v.setProperty(u.names->prefixCode, "丙");
    // Three calls leave two entries, because the second text for the prefix takes the place of the
    // first.
    EXPECT_EQ(v.properties.size(), 2u);
    EXPECT_EQ(v.property(u.names->prefixCode), "丙");
    EXPECT_FALSE(v.hasProperty(u.names->deprecated));
    // A missing property and an empty one both read as an empty text, so hasProperty is the way to
    // tell them apart.
    EXPECT_EQ(v.property(u.names->deprecated), "");
    v.setProperty(u.names->deprecated, "");
    EXPECT_TRUE(v.hasProperty(u.names->deprecated)) << "an empty text is still an entry";
}

TEST(Symbol, ReferencesDoNotKeepSymbolsAlive) {
    Universe u;
    auto cls = u.cls("包", "甲");
    auto a = u.member<MethodSymbol>(cls, "a");
    {
        // The block's own pointer is what keeps this variable alive. Once the block ends, the
        // variable drops out of the list, while the method's reference to itself stays.
        auto temp = std::make_shared<VarSymbol>();
        a->references.add(temp);
        a->references.add(a);
        EXPECT_EQ(a->references.list().size(), 2u);
    }
    EXPECT_EQ(a->references.list(), (std::vector<SymbolPtr>{a}));
    std::weak_ptr<Symbol> gone = a;
    // Both owners have to let go, the scope here and the local pointer on the next line, before
    // the weak pointer can show whether the self-reference kept the method alive.
    cls->members->remove(a);
    a.reset();
    EXPECT_TRUE(gone.expired()) << "a method referring to itself is still freed";
}

// Reports a kind outside those the visitor handles, to reach the branch that throws.
struct Strange : Symbol {
    SymbolKind getKind() const override { return SymbolKind(9); }
};

TEST(SymbolVisitor, UnknownKindThrows) {
    SymbolStringifier s;
    try {
        s.key(std::make_shared<Strange>());
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "SymbolVisitor::visitSymbol(): Unknown symbol kind");
    }
}

TEST(SymbolStringifier, KeysNameTheOwnerChain) {
    Universe u;
    auto text = u.cls("岚枢.基本", "文本");
    auto length = u.member<VarSymbol>(text, "长度");
    auto find = u.member<MethodSymbol>(text, "寻找");
    // A local variable belongs to no class scope, so its owner is set by hand. Its key then runs
    // through the method: package, class, method, variable.
    auto local = std::make_shared<VarSymbol>();
    local->name = u.n("位置");
    local->owner = find;
    auto list = u.cls("岚枢.基本", "列表", nullptr, {"T"});
    auto button = u.cls("界面", "按钮");
    auto clicked = u.member<MethodSymbol>(button, "被单击");
    clicked->methodKind = METHOD_EVENT_DECL;
    auto window = u.cls("界面", "窗口");
    auto handler = u.member<EventSymbol>(window, "被单击");
    // The key of a handler contains the whole key of the event it handles, so it changes with this
    // declaration. In the same way, the key of a type variable contains the full key of its class,
    // prefix included.
    handler->eventDeclaration = clicked;

    SymbolStringifier s;
    struct Case {
        SymbolPtr symbol;
        std::string key;
    } cases[] = {
        {text->getOwner(), "_pkg_岚枢.基本"},
        {text, "_class_岚枢.基本.文本"},
        {length, "_var_岚枢.基本.文本.长度"},
        {find, "_method_岚枢.基本.文本.寻找"},
        {local, "_var_岚枢.基本.文本.寻找.位置"},
        {list->typeParameters[0], "_typevar__class_岚枢.基本.列表.T"},
        {handler, "_event_界面.窗口._method_界面.按钮.被单击_被单击"},
    };
    for (auto& c : cases) EXPECT_EQ(s.key(c.symbol), c.key);
}

TEST(SymbolComparator, SymbolsOfTwoCompilationsCompareByNameAndOwner) {
    Universe u;
    // The same text compiled twice: distinct objects with the same names.
    auto compile = [&](const std::string& pkg) {
        // Entering 集合.列表 a second time replaces the first class in the table, but the returned
        // pointers keep the first set of symbols alive for the comparison.
        auto list = u.cls(pkg, "列表", nullptr, {"T"});
        auto add = u.member<MethodSymbol>(list, "加入");
        u.param(add, "元素", list->typeParameters[0]->type);
        u.param(add, "位置", nullptr);
        auto size = u.member<VarSymbol>(list, "长度");
        return std::make_tuple(list, add, size);
    };
    auto [list1, add1, size1] = compile("集合");
    auto [list2, add2, size2] = compile("集合");
    auto [other, otherAdd, otherSize] = compile("别的");
    // Has the same name and owner as the second 加入 but one parameter instead of two, so the
    // parameter count alone has to tell it apart.
    auto lonely = u.member<MethodSymbol>(list2, "加入");
    u.param(lonely, "元素", nullptr);

    SymbolComparator cmp;
    EXPECT_TRUE(cmp.equals(list1, list2)) << "a template class equals itself from another compilation";
    EXPECT_TRUE(cmp.equals(add1, add2)) << "parameters owned by the methods under comparison end the recursion";
    EXPECT_TRUE(cmp.equals(add1->parameters[0], add2->parameters[0]));
    EXPECT_TRUE(cmp.equals(size1, size2));
    EXPECT_FALSE(cmp.equals(list1, other)) << "same simple name in another package";
    EXPECT_FALSE(cmp.equals(add1, otherAdd));
    EXPECT_FALSE(cmp.equals(add1, lonely)) << "parameter counts differ";
    EXPECT_FALSE(cmp.equals(size1, add1)) << "different kinds";
    EXPECT_FALSE(cmp.equals(list1->typeParameters[0], list2->typeParameters[0]))
        << "type variables outside their classes' comparison are equal only as one object";
    EXPECT_TRUE(cmp.equals(nullptr, nullptr));
    EXPECT_FALSE(cmp.equals(size1, nullptr));
}

TEST(SymbolCopier, CopiesFieldsAndGivesAClassItsOwnMemberList) {
    Universe u;
    auto base = u.cls("包", "基");
    auto cls = u.cls("包", "甲", base);
    cls->flags = FLAG_GLOBAL_CLASS;
    cls->setProperty(u.names->outputName, "Jia");
    cls->forceOutput = true;
    auto field = u.member<VarSymbol>(cls, "值", base->type);
    field->constantValue = std::make_shared<ConstValue>(ConstValue::ofInt(3));

    auto replacement = std::make_shared<ClassType>(base);
    // Swaps the type of the base class for the replacement and hands back other types unchanged.
    // The int is an extra argument that copy passes on to this function; it is not used here.
    SymbolCopier<int> copier([&](const TypePtr& t, int) { return t == base->type ? TypePtr(replacement) : t; });
    auto copy = symbolAs<ClassSymbol>(copier.copy(cls, 0));
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, cls);
    EXPECT_EQ(copy->name, cls->name);
    EXPECT_EQ(copy->fullName, cls->fullName);
    EXPECT_EQ(copy->flags, FLAG_GLOBAL_CLASS);
    EXPECT_EQ(copy->property(u.names->outputName), "Jia");
    EXPECT_TRUE(copy->forceOutput);
    // The base class symbol stays the same object, although the transformer would replace its
    // type.
    EXPECT_EQ(copy->superClass, base);
    EXPECT_NE(copy->members, cls->members);
    EXPECT_EQ(copy->members->owner(), copy);
    // The copy has a new list, but the list holds the same member symbols. A caller who needs
    // separate members has to copy each one, as is done with the field below.
    EXPECT_TRUE(copy->members->contains(field));

    auto fieldCopy = symbolAs<VarSymbol>(copier.copy(field, 0));
    EXPECT_EQ(fieldCopy->type, replacement) << "types pass through the caller's transformer";
    ASSERT_NE(fieldCopy->constantValue, nullptr);
    // The constant is duplicated, so changing the value of the copy leaves the original at 3.
    EXPECT_NE(fieldCopy->constantValue, field->constantValue);
    EXPECT_EQ(fieldCopy->constantValue->integer, 3);
}

}  // namespace
}  // namespace voxc
