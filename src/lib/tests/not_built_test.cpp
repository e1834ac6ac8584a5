// The commands whose service is not built yet, one name per line in table order. A service that lands
// removes its names here and from the table's not_built rows together.
#include <gtest/gtest.h>

#include <sstream>

#include "command.h"

namespace {

constexpr const char* kStillNotBuilt = R"(
create_terminal
write_terminal
resize_terminal
close_terminal
list_terminals
git_branches
git_log
git_commit_detail
git_commit_diff
git_diff
git_checkout_branch
git_create_branch
git_delete_branch
git_list_remotes
git_add_remote
git_remove_remote
git_push
git_pull
git_revert_commit
git_reset_to_commit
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
