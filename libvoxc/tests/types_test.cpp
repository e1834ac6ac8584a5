/*
 * Checks the relations between types: whether one can be assigned to another, whether two are
 * equal, which base two share, and how a type is named in messages. The tests build a small set of
 * classes by hand, without compiling anything, and run tables of pairs through the comparators.
 * The comparators come in a plain and a widening form, and each of these has an IDE variant that
 * also accepts a class entered twice.
 */
#include <gtest/gtest.h>

#include "code/type_relations.h"
#include "code_helpers.h"

namespace voxc {
namespace {
using test::BasicUniverse;

// Makes a new array type on each call, so two equal arrays in a table are different objects and
// must be compared by their elements.
TypePtr arrayOf(TypePtr t) { return std::make_shared<ArrayType>(std::move(t)); }

// Fields are initialised in the order they are declared, so animal must stand before cat, and list
// and map before the type parameters read from them.
struct Relations : BasicUniverse {
    std::shared_ptr<ClassSymbol> animal = cls("动物园", "动物", object);
    std::shared_ptr<ClassSymbol> cat = cls("动物园", "猫", animal);
    std::shared_ptr<ClassSymbol> list = cls("岚枢.基本", "列表", object, {"T"});
    std::shared_ptr<ClassSymbol> map = cls("岚枢.基本", "哈希表", object, {"K", "V"});
    TypePtr t = list->typeParameters[0]->type;
    TypePtr k = map->typeParameters[0]->type;
    TypePtr variant = table->variantType(), voidT = table->voidType(), null = table->nullType();
    TypePtr error = table->errorType();
};

TEST(TypeComparator, AssignabilityWithAndWithoutNumericWidening) {
    Relations u;
    TypeComparator plain;
    // The null first argument means that no default base class is set; a later test passes one.
    TypeComparatorCompat compat(nullptr, u.table);
    // A row's name reads from source to target, but its fields hold the target first. The two
    // results differ in three rows, all of them numeric widening: 整数 to 小数, 字节 to 长整数, and arrays
    // of the latter pair.
    struct Case {
        const char* name;
        TypePtr target, source;
        bool plain, compat;
    } cases[] = {
        {"整数 → 小数", u.doubleC->type, u.intC->type, false, true},
        {"小数 → 整数", u.intC->type, u.doubleC->type, false, false},
        {"字节 → 长整数", u.longC->type, u.byteC->type, false, true},
        {"单精度小数 → 长整数", u.longC->type, u.floatC->type, false, false},
        {"字符 → 整数 (字符 is not numeric)", u.intC->type, u.charC->type, false, false},
        {"字节[] → 长整数[]", arrayOf(u.longC->type), arrayOf(u.byteC->type), false, true},
        {"整数[] → 整数[]", arrayOf(u.intC->type), arrayOf(u.intC->type), true, true},
        {"整数[][] → 整数[]", arrayOf(u.intC->type), arrayOf(arrayOf(u.intC->type)), false, false},
        {"猫 → 动物", u.animal->type, u.cat->type, true, true},
        {"猫 → 对象", u.object->type, u.cat->type, true, true},
        {"动物 → 猫", u.cat->type, u.animal->type, false, false},
        {"文本 → 整数", u.intC->type, u.textC->type, false, false},
        {"空 → 文本", u.textC->type, u.null, true, true},
        {"空 → 整数[]", arrayOf(u.intC->type), u.null, true, true},
        {"空 → 变体型", u.variant, u.null, true, true},
        {"文本 → 变体型", u.variant, u.textC->type, true, true},
        {"整数[] → 变体型", u.variant, arrayOf(u.intC->type), true, true},
        {"变体型 → 文本", u.textC->type, u.variant, false, false},
        {"无类型 → 变体型", u.variant, u.voidT, true, true},
        {"T → K", u.k, u.t, false, false},
        {"T → T", u.t, u.t, true, true},
        {"文本 → T", u.t, u.textC->type, true, true},
        {"T → 文本", u.textC->type, u.t, true, true},
        {"列表 → 对象 (template to class)", u.object->type, u.list->type, true, true},
        {"猫 → 列表 (class to template)", u.list->type, u.cat->type, false, false},
        {"nothing → 文本", u.textC->type, nullptr, false, false},
        {"文本 → nothing", nullptr, u.textC->type, false, false},
        // What failed fits everywhere, both ways, so nothing built on it is reported again.
        {"error → 整数", u.intC->type, u.error, true, true},
        {"猫 → error", u.error, u.cat->type, true, true},
        {"无类型 → error", u.error, u.voidT, true, true},
        {"error[] → 整数[]", arrayOf(u.intC->type), arrayOf(u.error), true, true},
        {"error → nothing", nullptr, u.error, false, false},
    };
    // Both comparators run over the same rows, so a row also guards against widening slipping into
    // the plain one.
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(plain.isAssignable(c.target, c.source), c.plain);
        EXPECT_EQ(compat.isAssignable(c.target, c.source), c.compat);
    }
}

TEST(TypeComparator, EverythingButVoidGoesToTheDefaultBaseClass) {
    Relations u;
    // This class has no subclasses here. What is assigned to it below is accepted because it is
    // the default base, not because of any super chain.
    auto base = u.cls("我的", "万物");
    TypeComparatorCompat cmp(base->type, u.table);
    EXPECT_TRUE(cmp.isDefaultBase(base->type));
    EXPECT_FALSE(cmp.isDefaultBase(u.object->type));
    for (const TypePtr& s : {u.cat->type, arrayOf(u.intC->type), u.list->type, u.variant, u.null, u.t})
        EXPECT_TRUE(cmp.isAssignable(base->type, s));
    EXPECT_FALSE(cmp.isAssignable(base->type, u.voidT));
    // The relation goes one way only: a value of the default base does not fit a more special
    // class.
    EXPECT_FALSE(cmp.isAssignable(u.cat->type, base->type));
}

TEST(TypeComparator, CyclicSuperChainsEnd) {
    BasicUniverse u;
    auto a = u.cls("环", "甲");
    auto b = u.cls("环", "乙", a);
    // Closes the loop by hand, after both classes exist. Following superType without a guard from
    // here would never end.
    static_cast<ClassType&>(*a->type).superType = b->type;  // 甲 → 乙 → 甲
    auto other = u.cls("环", "丙");
    TypeComparator plain;
    IDETypeComparator ide;
    // 丙 is not in the loop, so the search has to notice that it has come round and answer false.
    EXPECT_FALSE(plain.isAssignable(other->type, a->type));
    EXPECT_FALSE(ide.isAssignable(other->type, a->type));
    // The loop must not hide a real relation: 乙 is the direct super type of 甲.
    EXPECT_TRUE(plain.isAssignable(b->type, a->type));
    PublicBaseTypeInferer infer(std::make_shared<TypeComparator>());
    // Looking for a common base walks the same chain and must end with null.
    EXPECT_EQ(infer.infer(other->type, a->type), nullptr);
    static_cast<ClassType&>(*a->type).superType = nullptr;  // let the universe be freed
}

TEST(TypeComparator, IdeModeTakesOneClassCompiledTwiceAsTheSame) {
    BasicUniverse u;
    auto first = u.cls("项目", "窗口");
    auto sub = u.cls("项目", "主窗口", first);
    // Same package and name as first but another symbol, while 主窗口 still extends the first one.
    auto second = u.cls("项目", "窗口");  // the source entered again
    TypeComparator plain;
    IDETypeComparator ide;
    IDETypeComparatorCompat ideCompat(nullptr, u.table);
    // The plain comparator goes by the symbol, so the two 窗口 are strangers to it. The IDE
    // comparator accepts them as one class, so a subclass that was not entered again still fits.
    EXPECT_FALSE(plain.isAssignable(second->type, sub->type));
    EXPECT_TRUE(ide.isAssignable(second->type, sub->type));
    // The IDE variant with widening keeps the numeric rule as well: 整数 still goes to 小数.
    EXPECT_TRUE(ideCompat.isAssignable(u.doubleC->type, u.intC->type));
    EXPECT_FALSE(TypeEqualityComparator().equals(first->type, second->type));
    EXPECT_TRUE(IDETypeEqualityComparator().equals(first->type, second->type));
}

TEST(TypeEqualityComparator, SameTypes) {
    Relations u;
    // Builds a fresh 列表 type for each call, so rows with equal arguments prove that the comparison
    // looks inside the type and not at its address.
    auto listOf = [&](std::vector<TypePtr> args) {
        auto t = std::make_shared<TemplateType>(u.list);
        t->typeArguments = std::move(args);
        return t;
    };
    TypeEqualityComparator eq;
    // Arguments must agree in number as well as pairwise, so 列表<整数> differs from 列表<>. The error
    // type equals whatever it meets, also as an argument. Two variant types that are separate
    // objects are not equal.
    struct Case {
        const char* name;
        TypePtr a, b;
        bool equal;
    } cases[] = {
        {"整数, 整数", u.intC->type, u.intC->type, true},
        {"整数, 小数", u.intC->type, u.doubleC->type, false},
        {"整数[], a new 整数[]", arrayOf(u.intC->type), arrayOf(u.intC->type), true},
        {"整数[][], 整数[]", arrayOf(arrayOf(u.intC->type)), arrayOf(u.intC->type), false},
        {"列表<整数>, 列表<整数>", listOf({u.intC->type}), listOf({u.intC->type}), true},
        {"列表<整数[]>, 列表<整数[]>", listOf({arrayOf(u.intC->type)}), listOf({arrayOf(u.intC->type)}), true},
        {"列表<整数>, 列表<文本>", listOf({u.intC->type}), listOf({u.textC->type}), false},
        {"列表<整数>, 列表<>", listOf({u.intC->type}), listOf({}), false},
        {"T, K", u.t, u.k, false},
        {"空, 空", u.null, u.null, true},
        {"变体型, a second variant", u.variant, std::make_shared<VariantType>(), false},
        {"整数, nothing", u.intC->type, nullptr, false},
        {"error, 文本", u.error, u.textC->type, true},
        {"列表<整数>, 列表<error>", listOf({u.intC->type}), listOf({u.error}), true},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(eq.equals(c.a, c.b), c.equal);
    }
}

TEST(PublicBaseTypeInferer, CommonBaseOfTwoTypes) {
    Relations u;
    PublicBaseTypeInferer infer(std::make_shared<TypeComparator>());
    // The order of the two types must not matter: 动物 is the base of 猫 and so the answer both ways
    // round.
    EXPECT_EQ(infer.infer(u.animal->type, u.cat->type), u.animal->type);
    EXPECT_EQ(infer.infer(u.cat->type, u.animal->type), u.animal->type);
    EXPECT_EQ(infer.infer(u.textC->type, u.intC->type), nullptr);
    EXPECT_EQ(infer.infer(arrayOf(u.textC->type), arrayOf(u.intC->type)), nullptr);
    EXPECT_EQ(infer.infer(u.textC->type, arrayOf(u.textC->type)), nullptr);
    EXPECT_EQ(infer.infer(u.variant, u.textC->type), nullptr);
    // An error on either side is handed on as the result, not null, so that a failure stays
    // recognisable as one.
    EXPECT_EQ(infer.infer(u.textC->type, u.error), u.error);
    EXPECT_EQ(infer.infer(u.error, u.cat->type), u.error);
    // For two arrays the elements are compared and the result is wrapped again: 猫[] and 动物[] give
    // 动物[]. Where the elements share no base, as with 文本[] and 整数[] above, the arrays have none
    // either.
    auto arrays = typeAs<ArrayType>(infer.infer(arrayOf(u.cat->type), arrayOf(u.animal->type)));
    ASSERT_NE(arrays, nullptr);
    EXPECT_EQ(arrays->elementType, u.animal->type);
}

TEST(TypeNamePrinter, NamesAsWrittenInMessages) {
    Relations u;
    // With full set, the package is put in front, as in 岚枢.基本.整数. The type of 空 and a null pointer
    // both give an empty text.
    struct Case {
        TypePtr type;
        bool full;
        std::string text;
    } cases[] = {
        {u.intC->type, false, "整数"},
        {u.intC->type, true, "岚枢.基本.整数"},
        {arrayOf(arrayOf(u.intC->type)), false, "整数[][]"},
        {u.t, false, "T"},
        {u.list->type, false, "列表"},
        {u.variant, false, "变体型"},
        {u.voidT, false, "无类型"},
        {u.error, false, "无类型"},  // hovers show what failed as a missing type
        {arrayOf(u.error), false, "无类型[]"},
        {u.null, false, ""},
        {nullptr, false, ""},
    };
    for (auto& c : cases) EXPECT_EQ(typeName(c.type, c.full), c.text);
}

TEST(TypeVisitor, UnknownKindThrows) {
    struct Strange : Type {
        TypeKind getKind() const override { return TypeKind(42); }
    };
    // Catches by hand to compare the message as well; FAIL covers the case that nothing is thrown.
    try {
        typeName(std::make_shared<Strange>());
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "TypeVisitor::visitType(): Unknown type kind");
    }
}

}  // namespace
}  // namespace voxc
