// The commands whose service is not built yet, one name per line in table order. A service that lands
// removes its names here and from the table's not_built rows together.
#include <gtest/gtest.h>

#include <sstream>

#include "lib/command.h"

namespace {

constexpr const char* kStillNotBuilt = R"(
)";

TEST(CommandTable, ListsExactlyTheRowsStillAnsweringNotBuilt) {
    std::vector<std::string> expected;
    std::istringstream lines(kStillNotBuilt);
    for (std::string line; std::getline(lines, line);)
        if (!line.empty()) expected.push_back(line);

    std::vector<std::string> actual;
    for (const auto& row : vx::command_table()) {
        const auto* handler = row.run.target<vx::CommandReply (*)(vx::CallArgs&)>();
        if (handler && *handler == &vx::not_built) actual.emplace_back(row.name);
    }
    EXPECT_EQ(actual, expected);
}

}  // namespace
