/*
 * Checks the Context as the holder of one component per type, and what setUpContext adds to it.
 * Options are handed in at creation and are changed in place by the set-up, which fills in the
 * package name and the compile switches. The other components appear during set-up, and a second
 * set-up must keep the existing ones. Context lifetime and a few Options defaults are covered as
 * well.
 */
#include <gtest/gtest.h>

#include "compiler/context_setup.h"
#include "diag/messages.h"
#include "util/context.h"
#include "util/file_searcher.h"
#include "util/name_table.h"
#include "util/options.h"
#include "util/source_manager.h"

namespace voxc {
namespace {

TEST(Context, SetUpFillsDefaultsAndCompileSwitches) {
    struct Case {
        std::string packageName;
        bool debug;
        std::string expectedPackage;
    } cases[] = {
        {"", true, "岚枢.中文"},
        {"我的.包", false, "我的.包"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.packageName);
        auto options = std::make_shared<Options>();
        options->packageName = c.packageName;
        options->debug = c.debug;
        // Starts at the opposite of the value expected below, so a set-up that kept existing
        // entries would fail in both cases.
        options->compileSwitches["正式版"] = c.debug;  // an existing entry is overwritten
        auto context = Context::create(options);
        setUpContext(context);
        EXPECT_EQ(options->packageName, c.expectedPackage);
        EXPECT_EQ(options->compileSwitches.at("调试版"), c.debug);
        EXPECT_EQ(options->compileSwitches.at("正式版"), !c.debug);
    }
}

TEST(Context, ComponentsAreOnePerTypeAndSetUpRunsTwice) {
    auto options = std::make_shared<Options>();
    auto context = Context::create(options);
    // A lookup before the set-up answers null and creates nothing, whereas Options are there from
    // creation.
    EXPECT_EQ(context->lookup<Messages>(), nullptr);
    EXPECT_EQ(Options::instance(context), options);
    setUpContext(context);
    auto messages = context->lookup<Messages>();
    auto sources = context->lookup<SourceManager>();
    ASSERT_TRUE(messages && sources && context->lookup<NameTable>() && context->lookup<FileSearcher>());
    // The count would grow if the second set-up added components, and the pointer comparisons
    // below would fail if it replaced them.
    size_t count = context->componentCount();
    setUpContext(context);
    EXPECT_EQ(context->componentCount(), count);
    EXPECT_EQ(Messages::instance(context), messages);
    EXPECT_EQ(SourceManager::instance(context), sources);
    EXPECT_EQ(messages->getName(), "Messages");
    EXPECT_EQ(sources->getName(), "SourceManager");
    EXPECT_EQ(options->getName(), "Options");
}

TEST(Context, ComponentsDoNotKeepTheContextAlive) {
    // A component holding a shared pointer back to its context would form a cycle, and the weak
    // pointer would then not expire at the end of the block.
    std::weak_ptr<Context> weak;
    {
        auto context = Context::create(std::make_shared<Options>());
        setUpContext(context);
        weak = context;
    }
    EXPECT_TRUE(weak.expired());
}

// Prefixes are kept as a list per name, so adding the same path twice gives two entries.
TEST(Options, SearchPrefixesKeepDuplicates) {
    Options options;
    options.addSearchPrefix("stdlib", "/stdlib");
    options.addSearchPrefix("stdlib", "/stdlib");
    EXPECT_EQ(options.searchPrefixes.at("stdlib"), (std::vector<std::string>{"/stdlib", "/stdlib"}));
    EXPECT_EQ(options.optimizeLevel, 1);
    EXPECT_EQ(options.sourceVersion, SourceVersion::VERSION_4_7);
    EXPECT_EQ(options.android.appConfig.minSdk, 21u);
}

}  // namespace
}  // namespace voxc
