// The 60 commands the page can call: name, arguments in decoding order, the function that does the work, and
// where it runs. Only calls that touch nothing but memory (or the window) stay on the main loop; everything that
// touches the disk, Git, the index or processes runs on its service's queue, so it never holds up terminal
// output, window calls or events.
#include "ai/ai_commands.h"
#include "code_index/code_index.h"
#include "git/git_commands.h"
#include "lib/command.h"
#include "lib/core_commands.h"
#include "project/project_service.h"
#include "terminal/shell_command.h"
#include "terminal/terminal_commands.h"

namespace vx {

namespace {

// Builds the rows by value for command_table, the one caller, which has them checked before use. A
// row reads name, arguments, handler, place to run; when the last is left off, as for greet,
// set_zoom and get_project_name, the row runs on the main loop. A handler reads its arguments by
// the same key strings the row declares, through the accessor that fits the kind: path and
// repo_path through text, optional_path and optional_repo_path through optional_text. The compiler
// doesn't compare the two, so change a key or a kind in both places together.
std::vector<CommandRow> make_table() {
    // The order of the arguments within a row shows in its errors, because decoding stops at the
    // first failure: git_commit called with neither member is rejected for "path" and says nothing
    // of "message". Rows and keys hold string_views, so their text must be literals or something
    // else that lives as long as the table. The vector copies each row out of the braces, which is
    // why handlers must be copyable.
    return {
        // Application core
        {"greet", {borrowed_text("name")}, [](CallArgs& a) { return reply(greet(a.text("name"))); }},
        {"set_zoom",
         {calling_window(), f64("scaleFactor")},
         [](CallArgs& a) { return reply(set_zoom(a.window(), a.f64("scaleFactor"))); }},

        // Terminals
        {"create_terminal",
         {app_handle(), terminal_registry(), optional_path("cwd"), optional_text("shell")},
         [](CallArgs& a) {
             // The registry goes in as a shared handle here, where write_terminal and
             // resize_terminal take a plain reference. Both optional arguments arrive empty when
             // the page leaves them out or sends null, and the choice of a default is left to
             // terminal::create_terminal. A "cwd" that is present has already been refused unless
             // it starts with '/', so "src" never gets this far.
             return reply(terminal::create_terminal(a.app().events, a.terminals_handle(), a.optional_text("cwd"),
                                                    a.optional_text("shell")));
         },
         RunsOn::TerminalQueue},
        {"write_terminal",
         {terminal_registry(), text("id"), text("data")},
         [](CallArgs& a) { return reply(terminal::write_terminal(a.terminals(), a.text("id"), a.text("data"))); },
         RunsOn::TerminalQueue},
        {"resize_terminal",
         {terminal_registry(), text("id"), u16("cols"), u16("rows")},
         [](CallArgs& a) {
             // Both sizes were range checked as they were decoded, so they fit 16 bits without any
             // narrowing here: 80 passes, 70000 is an invalid value, and 80.0 is an invalid type
             // because it parses as a float. Zero lies within the range and is handed on as it is.
             return reply(terminal::resize_terminal(a.terminals(), a.text("id"), a.u16("cols"), a.u16("rows")));
         },
         RunsOn::TerminalQueue},
        {"close_terminal",
         {terminal_registry(), text("id")},
         [](CallArgs& a) { return reply(terminal::close_terminal(a.terminals(), a.text("id"))); },
         RunsOn::TerminalQueue},
        {"list_terminals",
         {terminal_registry()},
         [](CallArgs& a) { return reply(terminal::list_terminals(a.terminals())); },
         RunsOn::TerminalQueue},
        // The assistant's command line: it answers from a thread of its own once the command has ended, so the
        // queue goes on meanwhile and a cancel that follows it is taken at once.
        answers_later(
            "run_shell_command",
            {terminal_registry(), text("command"), path("cwd"), path("projectPath"), optional_text("runId")},
            [](CallArgs& a, Reply answer) {
                // The handler returns before the command has ended, and the CallArgs it reads from
                // belongs to the dispatcher's stack frame. The callback therefore captures only
                // its own copy of the reply; capturing `a` would leave it with a dangling
                // reference. Inside it `r` is a named value, so the copying overload of reply is
                // picked: the output becomes a JSON string, and a failed result becomes a
                // rejection. If this call throws, the dispatcher answers instead, and whichever
                // answer comes second is dropped.
                terminal::run_shell_command(a.terminals_handle(), a.text("command"), a.text("cwd"),
                                            a.text("projectPath"), a.optional_text("runId"),
                                            [answer](Result<std::string> r) { answer(reply(r)); });
            },
            RunsOn::TerminalQueue),
        {"cancel_shell_command",
         {terminal_registry(), text("runId")},
         [](CallArgs& a) { return reply(terminal::cancel_shell_command(a.terminals(), a.text("runId"))); },
         RunsOn::TerminalQueue},

        // Project and files
        {"get_recent_projects",
         {},
         [](CallArgs&) { return reply(project::get_recent_projects()); },
         RunsOn::ProjectQueue},
        {"add_recent_project",
         {path("path")},
         [](CallArgs& a) { return reply(project::add_recent_project(a.text("path"))); },
         RunsOn::ProjectQueue},
        {"remove_recent_project",
         {path("path")},
         [](CallArgs& a) { return reply(project::remove_recent_project(a.text("path"))); },
         RunsOn::ProjectQueue},
        {"clear_recent_projects",
         {},
         [](CallArgs&) { return reply(project::clear_recent_projects()); },
         RunsOn::ProjectQueue},
        {"pick_folder",
         {calling_window()},
         [](CallArgs& a) { return reply(project::pick_folder(a.window())); },
         RunsOn::Task},
        {"read_directory",
         {path("path")},
         [](CallArgs& a) { return reply(project::read_directory(a.text("path"))); },
         RunsOn::ProjectQueue},
        {"read_file_content",
         {path("path")},
         [](CallArgs& a) { return reply(project::read_file_content(a.text("path"))); },
         RunsOn::ProjectQueue},
        {"write_file_content",
         {path("path"), text("content")},
         [](CallArgs& a) { return reply(project::write_file_content(a.text("path"), a.text("content"))); },
         RunsOn::ProjectQueue},
        {"get_project_name",
         {path("path")},
         [](CallArgs& a) { return reply(project::get_project_name(a.text("path"))); }},
        {"create_file",
         {path("path")},
         [](CallArgs& a) { return reply(project::create_file(a.text("path"))); },
         RunsOn::ProjectQueue},
        {"create_directory",
         {path("path")},
         [](CallArgs& a) { return reply(project::create_directory(a.text("path"))); },
         RunsOn::ProjectQueue},
        {"delete_path",
         {path("path")},
         [](CallArgs& a) { return reply(project::delete_path(a.text("path"))); },
         RunsOn::ProjectQueue},
        {"rename_path",
         {path("oldPath"), path("newPath")},
         [](CallArgs& a) { return reply(project::rename_path(a.text("oldPath"), a.text("newPath"))); },
         RunsOn::ProjectQueue},
        {"copy_path",
         {path("src"), path("dest")},
         [](CallArgs& a) { return reply(project::copy_path(a.text("src"), a.text("dest"))); },
         RunsOn::ProjectQueue},
        {"scan_vexorin_sources",
         {path("path")},
         [](CallArgs& a) { return reply(project::scan_vexorin_sources(a.text("path"))); },
         RunsOn::ProjectQueue},
        {"scan_stdlib_sources",
         {path("path")},
         [](CallArgs& a) { return reply(project::scan_stdlib_sources(a.text("path"))); },
         RunsOn::ProjectQueue},

        // Git
        {"git_init",
         {path("path")},
         [](CallArgs& a) { return reply(git::git_init(a.text("path"))); },
         RunsOn::GitQueue},
        {"git_repo_info",
         {path("path")},
         [](CallArgs& a) { return reply(git::git_repo_info(a.text("path"))); },
         RunsOn::GitQueue},
        {"git_status",
         {path("path")},
         [](CallArgs& a) { return reply(git::git_status(a.text("path"))); },
         RunsOn::GitQueue},
        {"git_branches",
         {path("path")},
         [](CallArgs& a) { return reply(git::git_branches(a.text("path"))); },
         RunsOn::GitQueue},
        {"git_log",
         {path("path"), optional_u32("limit")},
         [](CallArgs& a) { return reply(git::git_log(a.text("path"), a.optional_u32("limit"))); },
         RunsOn::GitQueue},
        {"git_commit_detail",
         {path("path"), text("commitId")},
         [](CallArgs& a) { return reply(git::git_commit_detail(a.text("path"), a.text("commitId"))); },
         RunsOn::GitQueue},
        {"git_commit_diff",
         {path("path"), text("commitId"), optional_repo_path("filePath")},
         [](CallArgs& a) {
             // "filePath" is relative to the repository, so "src/a.txt" is accepted here while the
             // same text under "path" would be refused as not absolute. Left out or null, it
             // arrives as an empty optional. An empty string is different: it arrives as an
             // optional that holds "", and git_commit_diff can tell the two apart.
             return reply(git::git_commit_diff(a.text("path"), a.text("commitId"), a.optional_text("filePath")));
         },
         RunsOn::GitQueue},
        {"git_diff",
         {path("path"), optional_repo_path("filePath"), optional_bool("staged")},
         [](CallArgs& a) {
             // "staged" has three states by the time it gets here: true, false, and empty for a
             // member that is absent or null. The empty state is passed on without a default, so
             // its meaning is settled in git_diff alone. Only a JSON boolean counts; 1 or "true"
             // is rejected with "expected a boolean".
             return reply(git::git_diff(a.text("path"), a.optional_text("filePath"), a.optional_bool("staged")));
         },
         RunsOn::GitQueue},
        {"git_stage",
         {path("path"), repo_path("filePath")},
         [](CallArgs& a) { return reply(git::git_stage(a.text("path"), a.text("filePath"))); },
         RunsOn::GitQueue},
        {"git_unstage",
         {path("path"), repo_path("filePath")},
         [](CallArgs& a) { return reply(git::git_unstage(a.text("path"), a.text("filePath"))); },
         RunsOn::GitQueue},
        {"git_stage_all",
         {path("path")},
         [](CallArgs& a) { return reply(git::git_stage_all(a.text("path"))); },
         RunsOn::GitQueue},
        {"git_unstage_all",
         {path("path")},
         [](CallArgs& a) { return reply(git::git_unstage_all(a.text("path"))); },
         RunsOn::GitQueue},
        {"git_commit",
         {path("path"), text("message")},
         [](CallArgs& a) { return reply(git::git_commit(a.text("path"), a.text("message"))); },
         RunsOn::GitQueue},
        {"git_checkout_branch",
         {path("path"), text("branchName")},
         [](CallArgs& a) { return reply(git::git_checkout_branch(a.text("path"), a.text("branchName"))); },
         RunsOn::GitQueue},
        {"git_create_branch",
         {path("path"), text("branchName")},
         [](CallArgs& a) { return reply(git::git_create_branch(a.text("path"), a.text("branchName"))); },
         RunsOn::GitQueue},
        {"git_delete_branch",
         {path("path"), text("branchName")},
         [](CallArgs& a) { return reply(git::git_delete_branch(a.text("path"), a.text("branchName"))); },
         RunsOn::GitQueue},
        {"git_list_remotes",
         {path("path")},
         [](CallArgs& a) { return reply(git::git_list_remotes(a.text("path"))); },
         RunsOn::GitQueue},
        {"git_add_remote",
         {path("path"), text("name"), text("url")},
         [](CallArgs& a) { return reply(git::git_add_remote(a.text("path"), a.text("name"), a.text("url"))); },
         RunsOn::GitQueue},
        {"git_remove_remote",
         {path("path"), text("name")},
         [](CallArgs& a) { return reply(git::git_remove_remote(a.text("path"), a.text("name"))); },
         RunsOn::GitQueue},
        {"git_push",
         {path("path"), optional_text("remote"), optional_text("branch"), optional_bool("setUpstream")},
         [](CallArgs& a) {
             // Each of the three optional members is decoded on its own, so any mix can arrive.
             // With {"path": "/p", "branch": "main"} the remote is empty, the branch holds "main"
             // and the upstream flag is empty, and git_push has to cope with that. A push may wait
             // on the network, and on the Git queue that wait does not hold up the main loop.
             return reply(git::git_push(a.text("path"), a.optional_text("remote"), a.optional_text("branch"),
                                        a.optional_bool("setUpstream")));
         },
         RunsOn::GitQueue},
        {"git_pull",
         {path("path"), optional_text("remote")},
         [](CallArgs& a) { return reply(git::git_pull(a.text("path"), a.optional_text("remote"))); },
         RunsOn::GitQueue},
        {"git_discard_file",
         {path("path"), repo_path("filePath")},
         [](CallArgs& a) { return reply(git::git_discard_file(a.text("path"), a.text("filePath"))); },
         RunsOn::GitQueue},
        {"git_discard_all",
         {path("path")},
         [](CallArgs& a) { return reply(git::git_discard_all(a.text("path"))); },
         RunsOn::GitQueue},
        {"git_revert_commit",
         {path("path"), text("commitId")},
         [](CallArgs& a) { return reply(git::git_revert_commit(a.text("path"), a.text("commitId"))); },
         RunsOn::GitQueue},
        {"git_reset_to_commit",
         {path("path"), text("commitId"), text("mode")},
         [](CallArgs& a) {
             // The decoder checks only that "commitId" and "mode" are strings. Whatever word the
             // page sends as the mode, the empty string included, reaches git_reset_to_commit
             // unchanged, so the set of accepted modes has to be enforced there. A new mode needs
             // no change to this row.
             return reply(git::git_reset_to_commit(a.text("path"), a.text("commitId"), a.text("mode")));
         },
         RunsOn::GitQueue},

        // Code index
        {"build_code_index",
         {path("projectPath")},
         [](CallArgs& a) { return reply(code_index::build_code_index(a.text("projectPath"))); },
         RunsOn::CodeIndexQueue},
        {"get_index_status",
         {path("projectPath")},
         [](CallArgs& a) { return reply(code_index::get_index_status(a.text("projectPath"))); },
         RunsOn::CodeIndexQueue},
        {"reset_code_index",
         {path("projectPath")},
         [](CallArgs& a) { return reply(code_index::reset_code_index(a.text("projectPath"))); },
         RunsOn::CodeIndexQueue},
        {"search_code_index",
         {path("projectPath"), text("query"), optional_count("maxResults")},
         [](CallArgs& a) {
             // "maxResults" may be any whole number that fits 64 bits without a sign. Zero arrives
             // as an optional holding 0, not as an absent limit, so search_code_index sees the
             // difference. A negative number is refused during decoding with "invalid value:
             // integer `-1`, expected usize", and 2.5 is refused as a floating point value of the
             // wrong type.
             return reply(
                 code_index::search_code_index(a.text("projectPath"), a.text("query"), a.optional_count("maxResults")));
         },
         RunsOn::CodeIndexQueue},
        {"get_file_summaries",
         {path("projectPath")},
         [](CallArgs& a) { return reply(code_index::get_file_summaries(a.text("projectPath"))); },
         RunsOn::CodeIndexQueue},

        // Assistant: the presets' keys wait on the credential store, which may prompt, so they run as tasks.
        {"set_ai_api_key",
         {text("presetId"), text("apiKey")},
         [](CallArgs& a) { return reply(ai::set_ai_api_key(a.text("presetId"), a.text("apiKey"))); },
         RunsOn::Task},
        {"get_ai_api_key",
         {text("presetId")},
         [](CallArgs& a) { return reply(ai::get_ai_api_key(a.text("presetId"))); },
         RunsOn::Task},
        {"delete_ai_api_key",
         {text("presetId")},
         [](CallArgs& a) { return reply(ai::delete_ai_api_key(a.text("presetId"))); },
         RunsOn::Task},
        {"clear_ai_api_keys", {}, [](CallArgs&) { return reply(ai::clear_ai_api_keys()); }, RunsOn::Task},
        {"check_agent_path",
         {path("projectPath"), path("path")},
         [](CallArgs& a) { return reply(ai::check_agent_path(a.text("projectPath"), a.text("path"))); },
         RunsOn::AssistantQueue},
    };
}

}  // namespace

// Gives every caller the same table for the life of the process. That lifetime matters: a
// dispatched call keeps a pointer to its row while it waits on a queue, and the CallArgs made from
// it refers to the row's argument list and name. The table is const, so the threads that run
// commands can read it without a lock.
const std::vector<CommandRow>& command_table() {
    // Built on the first call, not at program start, and the language makes that first build
    // happen once even when threads race for it. A fault in a row, such as a name used twice,
    // makes checked_rows throw from here. The table then counts as not built, so the exception
    // reaches the caller and the next call tries again.
    static const std::vector<CommandRow> table = checked_rows(make_table());
    // A reference and not a copy, since row pointers taken from a temporary copy would dangle once
    // a call is queued.
    return table;
}

}  // namespace vx
