// Push and pull run the git program, so credentials, transports and their messages are the program's own.
#include <algorithm>

#include "git/git_commands.h"
#include "git/process.h"
#include "git/repo.h"
#include "platform/text.h"

namespace vx::git {

namespace {

// Runs git push and git pull for a repository path, filling in whatever the caller left out. A
// missing remote or branch is looked up through the library, names that git would read as options
// are refused, and run_git then starts the program and turns its outcome into text or an error.
// Direction only selects which "no remote" message a failed lookup gives.
enum class Direction { Pull, Push };

// The remote used when none is given: "gitee", else "origin", else the first by name.
Result<std::string> preferred_remote(std::string_view path, Direction direction) {
    auto repo = open_repo(path);
    if (!repo) return std::move(repo).take_error();
    LibraryStrArray list;
    if (int rc = git_remote_list(&list.array, repo->get()); rc < 0) return lib_error(rc);
    std::vector<std::string> names;
    // Names that are not valid UTF-8 are skipped, so a repository with only such remotes is
    // reported as having none.
    for (std::size_t i = 0; i < list.array.count; ++i)
        if (is_valid_utf8(list.array.strings[i])) names.emplace_back(list.array.strings[i]);
    auto has = [&](std::string_view n) { return std::find(names.begin(), names.end(), n) != names.end(); };
    if (has("gitee")) return std::string("gitee");
    if (names.empty())
        return error(std::string(direction == Direction::Pull ? text::kNoRemotePull : text::kNoRemotePush));
    if (has("origin")) return std::string("origin");
    // The empty check above must come first, since front() needs at least one name.
    return names.front();
}

Result<std::string> current_branch(std::string_view path) {
    auto repo = open_repo(path);
    if (!repo) return std::move(repo).take_error();
    // Without a shorthand for HEAD, "main" is what git_push hands to git as the branch.
    return head_shorthand(repo->get()).value_or("main");
}

// Takes the arguments without the program name; start_failed prefixes the error only when
// run_process itself fails, not when git exits with a non-zero code.
Result<std::string> run_git(std::string_view path, std::vector<std::string> args, std::string_view start_failed) {
    args.insert(args.begin(), "git");
    ProcessRequest request{std::move(args),
                           std::string(path),
                           // Never wait for a password: no terminal prompt, no helper program asking for one.
                           {{"GIT_TERMINAL_PROMPT", "0"}, {"GIT_ASKPASS", ""}, {"SSH_ASKPASS_REQUIRE", "never"}}};
    auto run = run_process(request);
    if (!run) return prefixed(start_failed, run.error());
    if (run->exit_code != 0) return error(utf8_lossy(run->err));
    // Both streams are returned because git reports much of a successful push or pull on stderr.
    return utf8_lossy(run->out) + utf8_lossy(run->err);
}

// An empty name answers false, which also keeps front() off an empty view.
bool reads_as_option(std::string_view name) { return !name.empty() && name.front() == '-'; }

}  // namespace

Result<std::string> git_push(std::string_view path, const std::optional<std::string>& remote,
                             const std::optional<std::string>& branch, std::optional<bool> set_upstream) {
    std::string remote_name, branch_name;
    if (remote) {
        remote_name = *remote;
    } else {
        auto chosen = preferred_remote(path, Direction::Push);
        if (!chosen) return std::move(chosen).take_error();
        remote_name = std::move(chosen.value());
    }
    if (branch) {
        branch_name = *branch;
    } else {
        auto current = current_branch(path);
        if (!current) return std::move(current).take_error();
        branch_name = std::move(current.value());
    }
    // Checked after the lookups, so names taken from the repository are covered too, and before
    // the moves below empty both strings.
    if (reads_as_option(remote_name)) return error(std::string(text::kRemoteIsOption));
    if (reads_as_option(branch_name)) return error(std::string(text::kBranchIsOption));

    std::vector<std::string> args = {"push"};
    // An absent set_upstream counts as false; with true, "origin" and "dev" the command is git
    // push -u origin dev.
    if (set_upstream.value_or(false)) args.push_back("-u");
    args.push_back(std::move(remote_name));
    args.push_back(std::move(branch_name));
    return run_git(path, std::move(args), text::kPushFailed);
}

Result<std::string> git_pull(std::string_view path, const std::optional<std::string>& remote) {
    std::string remote_name;
    if (remote) {
        remote_name = *remote;
    } else {
        auto chosen = preferred_remote(path, Direction::Pull);
        if (!chosen) return std::move(chosen).take_error();
        remote_name = std::move(chosen.value());
    }
    if (reads_as_option(remote_name)) return error(std::string(text::kRemoteIsOption));
    // No branch is passed, so git's own configuration decides what is merged.
    return run_git(path, {"pull", std::move(remote_name)}, text::kPullFailed);
}

}  // namespace vx::git
