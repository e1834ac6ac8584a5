#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "parse_helpers.h"
#include "test_paths.h"

namespace voxc {
namespace {
namespace fs = std::filesystem;

fs::path stdlibDir() { return fs::path(VOXC_FIXTURES_DIR) / ".." / ".." / ".." / "tests" / "fixtures" / "基本库"; }

// Every file of the standard library is well-formed 岚枢: no parse diagnostic, and each declares its package
// and at least one class.
TEST(Stdlib, EveryFileParsesClean) {
    size_t files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(stdlibDir())) {
        if (entry.path().extension() != ".vx") continue;
        SCOPED_TRACE(entry.path().filename().string());
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        auto parsed = test::parse(text.str(), false, "file:///基本库/" + entry.path().filename().string());
        for (const auto& d : parsed.diagnostics->diagnostics)
            ADD_FAILURE() << d.key << " " << d.message << " at " << d.range.start.line + 1 << ":"
                          << d.range.start.column + 1;
        EXPECT_NE(parsed.unit->packageName, nullptr);
        EXPECT_EQ(parsed.unit->level, CLASS_LEVEL);
        ++files;
    }
    EXPECT_GE(files, 9u);
}

}  // namespace
}  // namespace voxc
