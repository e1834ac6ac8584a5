/*
 * Checks name interning: equal texts must give one shared name, and texts that differ must not,
 * even when their hashes are equal. One test reads the predefined names through a full context,
 * one compares hashes with fixed values, and the last searches for a real collision and interns
 * both texts in a bare table.
 */
#include <gtest/gtest.h>

#include "compiler/context_setup.h"
#include "util/context.h"
#include "util/hash.h"
#include "util/name_table.h"
#include "util/options.h"

namespace voxc {
namespace {

TEST(NameTable, PredefinedNamesAreInterned) {
    auto context = Context::create(std::make_shared<Options>());
    setUpContext(context);
    auto names = NameTable::instance(context);
    EXPECT_EQ(names->intern("整数"), names->typeInt);
    EXPECT_EQ(names->intern("<错误>"), names->error);
    EXPECT_EQ(names->androidLibrary, names->cxxLibrary);
    EXPECT_EQ(names->androidLibrary, names->webLibrary);
    // 156 fields, three of which share one text.
    EXPECT_EQ(names->size(), 154u);
    EXPECT_EQ(names->thisName->length(), 9u);
    EXPECT_EQ(names->getName(), "NameTable");
    auto a = names->intern("甲乙");
    EXPECT_EQ(names->intern(std::string("甲") + "乙"), a);
    EXPECT_NE(names->intern("甲丙"), a);
    EXPECT_TRUE(a->equals("甲乙"));
    EXPECT_FALSE(a->equals("甲"));
    EXPECT_STREQ(a->c_str(), "甲乙");
}

TEST(NameTable, HashIsMurmur2WithSeedZero) {
    // Reference values of the 32-bit MurmurHash2 (seed 0), as the 32-bit standard string hash gives.
    struct Case {
        std::string text;
        uint32_t hash;
    } cases[] = {
        {"", 0x00000000u},       {"a", 0x92685F5Eu}, {"abcd", 0x26873021u}, {"hello world", 0x44A81419u},
        {"本对象", 0x45E3D1EFu},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(StringName(c.text).hashCode(), c.hash);
    }
}

TEST(NameTable, EqualHashesStayDistinctNames) {
    // Two texts with one hash: interning keeps them apart.
    NameTable names;
    // Keeps the first text seen for each hash. When emplace refuses an entry, the hash is taken,
    // and a stored text that differs makes the pair a collision.
    std::unordered_map<uint32_t, std::string> seen;
    std::string first, second;
    // Among a million 32-bit hashes about 116 equal pairs are expected (n * n / 2^33), so the
    // search normally stops long before the limit.
    for (uint32_t i = 0; i < 1000000 && first.empty(); ++i) {
        std::string t = "name-" + std::to_string(i) + "-x";
        auto [it, fresh] = seen.emplace(murmurHash2(t), t);
        if (!fresh && it->second != t) {
            first = it->second;
            second = t;
        }
    }
    ASSERT_FALSE(first.empty());
    EXPECT_NE(names.intern(first), names.intern(second));
}

}  // namespace
}  // namespace voxc
