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

constexpr ArgSpec borrowed_text(std::string_view key) { return {key, ArgKind::BorrowedText}; }
constexpr ArgSpec f64(std::string_view key) { return {key, ArgKind::F64}; }
constexpr ArgSpec u16(std::string_view key) { return {key, ArgKind::U16}; }
constexpr ArgSpec optional_u32(std::string_view key) { return {key, ArgKind::OptionalU32}; }
constexpr ArgSpec optional_count(std::string_view key) { return {key, ArgKind::OptionalCount}; }
constexpr ArgSpec optional_bool(std::string_view key) { return {key, ArgKind::OptionalBool}; }
constexpr ArgSpec calling_window() { return {"window", ArgKind::CallingWindow}; }
constexpr ArgSpec app_handle() { return {"app", ArgKind::AppHandle}; }
constexpr ArgSpec terminal_registry() { return {"state", ArgKind::TerminalRegistry}; }

std::vector<CommandRow> make_table() {
    return {
        // Application core
        {"greet", {borrowed_text("name")}, [](CallArgs& a) { return reply(greet(a.text(0))); }},
        {"set_zoom",
         {calling_window(), f64("scaleFactor")},
         [](CallArgs& a) { return reply(set_zoom(a.window(), a.f64(1))); }},

        // Terminals
        {"create_terminal",
         {app_handle(), terminal_registry(), optional_path("cwd"), optional_text("shell")},
         [](CallArgs& a) {
             return reply(terminal::create_terminal(a.app().events, a.terminals_handle(), a.optional_text(2),
                                                    a.optional_text(3)));
         },
         RunsOn::TerminalQueue},
        {"write_terminal",
         {terminal_registry(), text("id"), text("data")},
         [](CallArgs& a) { return reply(terminal::write_terminal(a.terminals(), a.text(1), a.text(2))); },
         RunsOn::TerminalQueue},
        {"resize_terminal",
         {terminal_registry(), text("id"), u16("cols"), u16("rows")},
         [](CallArgs& a) { return reply(terminal::resize_terminal(a.terminals(), a.text(1), a.u16(2), a.u16(3))); },
         RunsOn::TerminalQueue},
        {"close_terminal",
         {terminal_registry(), text("id")},
         [](CallArgs& a) { return reply(terminal::close_terminal(a.terminals(), a.text(1))); },
         RunsOn::TerminalQueue},
        {"list_terminals",
         {terminal_registry()},
         [](CallArgs& a) { return reply(terminal::list_terminals(a.terminals())); },
         RunsOn::TerminalQueue},
        // The assistant's command line: it answers from a thread of its own once the command has ended, so the
        // queue goes on meanwhile and a cancel that follows it is taken at once.
        answers_later(
            "run_shell_command", {text("command"), path("cwd"), path("projectPath"), optional_text("runId")},
            [](CallArgs& a, Reply answer) {
                terminal::run_shell_command(a.terminals_handle(), a.text(0), a.text(1), a.text(2), a.optional_text(3),
                                            [answer](Result<std::string> r) { answer(reply(r)); });
            },
            RunsOn::TerminalQueue),
        {"cancel_shell_command",
         {text("runId")},
         [](CallArgs& a) { return reply(terminal::cancel_shell_command(a.terminals(), a.text(0))); },
         RunsOn::TerminalQueue},

        // Project and files
        {"get_recent_projects",
         {},
         [](CallArgs&) { return reply(project::get_recent_projects()); },
         RunsOn::ProjectQueue},
        {"add_recent_project",
         {path("path")},
         [](CallArgs& a) { return reply(project::add_recent_project(a.text(0))); },
         RunsOn::ProjectQueue},
        {"remove_recent_project",
         {path("path")},
         [](CallArgs& a) { return reply(project::remove_recent_project(a.text(0))); },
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
         [](CallArgs& a) { return reply(project::read_directory(a.text(0))); },
         RunsOn::ProjectQueue},
        {"read_file_content",
         {path("path")},
         [](CallArgs& a) { return reply(project::read_file_content(a.text(0))); },
         RunsOn::ProjectQueue},
        {"write_file_content",
         {path("path"), text("content")},
         [](CallArgs& a) { return reply(project::write_file_content(a.text(0), a.text(1))); },
         RunsOn::ProjectQueue},
        {"get_project_name", {path("path")}, [](CallArgs& a) { return reply(project::get_project_name(a.text(0))); }},
        {"create_file",
         {path("path")},
         [](CallArgs& a) { return reply(project::create_file(a.text(0))); },
         RunsOn::ProjectQueue},
        {"create_directory",
         {path("path")},
         [](CallArgs& a) { return reply(project::create_directory(a.text(0))); },
         RunsOn::ProjectQueue},
        {"delete_path",
         {path("path")},
         [](CallArgs& a) { return reply(project::delete_path(a.text(0))); },
         RunsOn::ProjectQueue},
        {"rename_path",
         {path("oldPath"), path("newPath")},
         [](CallArgs& a) { return reply(project::rename_path(a.text(0), a.text(1))); },
         RunsOn::ProjectQueue},
        {"copy_path",
         {path("src"), path("dest")},
         [](CallArgs& a) { return reply(project::copy_path(a.text(0), a.text(1))); },
         RunsOn::ProjectQueue},
        {"scan_vexorin_sources",
         {path("path")},
         [](CallArgs& a) { return reply(project::scan_vexorin_sources(a.text(0))); },
         RunsOn::ProjectQueue},
        {"scan_stdlib_sources",
         {path("path")},
         [](CallArgs& a) { return reply(project::scan_stdlib_sources(a.text(0))); },
         RunsOn::ProjectQueue},

        // Git
        {"git_init", {path("path")}, [](CallArgs& a) { return reply(git::git_init(a.text(0))); }, RunsOn::GitQueue},
        {"git_repo_info",
         {path("path")},
         [](CallArgs& a) { return reply(git::git_repo_info(a.text(0))); },
         RunsOn::GitQueue},
        {"git_status", {path("path")}, [](CallArgs& a) { return reply(git::git_status(a.text(0))); }, RunsOn::GitQueue},
        {"git_branches",
         {path("path")},
         [](CallArgs& a) { return reply(git::git_branches(a.text(0))); },
         RunsOn::GitQueue},
        {"git_log",
         {path("path"), optional_u32("limit")},
         [](CallArgs& a) { return reply(git::git_log(a.text(0), a.optional_u32(1))); },
         RunsOn::GitQueue},
        {"git_commit_detail",
         {path("path"), text("commitId")},
         [](CallArgs& a) { return reply(git::git_commit_detail(a.text(0), a.text(1))); },
         RunsOn::GitQueue},
        {"git_commit_diff",
         {path("path"), text("commitId"), optional_path("filePath")},
         [](CallArgs& a) { return reply(git::git_commit_diff(a.text(0), a.text(1), a.optional_text(2))); },
         RunsOn::GitQueue},
        {"git_diff",
         {path("path"), optional_path("filePath"), optional_bool("staged")},
         [](CallArgs& a) { return reply(git::git_diff(a.text(0), a.optional_text(1), a.optional_bool(2))); },
         RunsOn::GitQueue},
        {"git_stage",
         {path("path"), path("filePath")},
         [](CallArgs& a) { return reply(git::git_stage(a.text(0), a.text(1))); },
         RunsOn::GitQueue},
        {"git_unstage",
         {path("path"), path("filePath")},
         [](CallArgs& a) { return reply(git::git_unstage(a.text(0), a.text(1))); },
         RunsOn::GitQueue},
        {"git_stage_all",
         {path("path")},
         [](CallArgs& a) { return reply(git::git_stage_all(a.text(0))); },
         RunsOn::GitQueue},
        {"git_unstage_all",
         {path("path")},
         [](CallArgs& a) { return reply(git::git_unstage_all(a.text(0))); },
         RunsOn::GitQueue},
        {"git_commit",
         {path("path"), text("message")},
         [](CallArgs& a) { return reply(git::git_commit(a.text(0), a.text(1))); },
         RunsOn::GitQueue},
        {"git_checkout_branch",
         {path("path"), text("branchName")},
         [](CallArgs& a) { return reply(git::git_checkout_branch(a.text(0), a.text(1))); },
         RunsOn::GitQueue},
        {"git_create_branch",
         {path("path"), text("branchName")},
         [](CallArgs& a) { return reply(git::git_create_branch(a.text(0), a.text(1))); },
         RunsOn::GitQueue},
        {"git_delete_branch",
         {path("path"), text("branchName")},
         [](CallArgs& a) { return reply(git::git_delete_branch(a.text(0), a.text(1))); },
         RunsOn::GitQueue},
        {"git_list_remotes",
         {path("path")},
         [](CallArgs& a) { return reply(git::git_list_remotes(a.text(0))); },
         RunsOn::GitQueue},
        {"git_add_remote",
         {path("path"), text("name"), text("url")},
         [](CallArgs& a) { return reply(git::git_add_remote(a.text(0), a.text(1), a.text(2))); },
         RunsOn::GitQueue},
        {"git_remove_remote",
         {path("path"), text("name")},
         [](CallArgs& a) { return reply(git::git_remove_remote(a.text(0), a.text(1))); },
         RunsOn::GitQueue},
        {"git_push",
         {path("path"), optional_text("remote"), optional_text("branch"), optional_bool("setUpstream")},
         [](CallArgs& a) {
             return reply(git::git_push(a.text(0), a.optional_text(1), a.optional_text(2), a.optional_bool(3)));
         },
         RunsOn::GitQueue},
        {"git_pull",
         {path("path"), optional_text("remote")},
         [](CallArgs& a) { return reply(git::git_pull(a.text(0), a.optional_text(1))); },
         RunsOn::GitQueue},
        {"git_discard_file",
         {path("path"), path("filePath")},
         [](CallArgs& a) { return reply(git::git_discard_file(a.text(0), a.text(1))); },
         RunsOn::GitQueue},
        {"git_discard_all",
         {path("path")},
         [](CallArgs& a) { return reply(git::git_discard_all(a.text(0))); },
         RunsOn::GitQueue},
        {"git_revert_commit",
         {path("path"), text("commitId")},
         [](CallArgs& a) { return reply(git::git_revert_commit(a.text(0), a.text(1))); },
         RunsOn::GitQueue},
        {"git_reset_to_commit",
         {path("path"), text("commitId"), text("mode")},
         [](CallArgs& a) { return reply(git::git_reset_to_commit(a.text(0), a.text(1), a.text(2))); },
         RunsOn::GitQueue},

        // Code index
        {"build_code_index",
         {path("projectPath")},
         [](CallArgs& a) { return reply(code_index::build_code_index(a.text(0))); },
         RunsOn::CodeIndexQueue},
        {"get_index_status",
         {path("projectPath")},
         [](CallArgs& a) { return reply(code_index::get_index_status(a.text(0))); },
         RunsOn::CodeIndexQueue},
        {"reset_code_index",
         {path("projectPath")},
         [](CallArgs& a) { return reply(code_index::reset_code_index(a.text(0))); },
         RunsOn::CodeIndexQueue},
        {"search_code_index",
         {path("projectPath"), text("query"), optional_count("maxResults")},
         [](CallArgs& a) { return reply(code_index::search_code_index(a.text(0), a.text(1), a.optional_count(2))); },
         RunsOn::CodeIndexQueue},
        {"get_file_summaries",
         {path("projectPath")},
         [](CallArgs& a) { return reply(code_index::get_file_summaries(a.text(0))); },
         RunsOn::CodeIndexQueue},

        // Assistant: the presets' keys wait on the credential store, which may prompt, so they run as tasks.
        {"set_ai_api_key",
         {text("presetId"), text("apiKey")},
         [](CallArgs& a) { return reply(ai::set_ai_api_key(a.text(0), a.text(1))); },
         RunsOn::Task},
        {"get_ai_api_key",
         {text("presetId")},
         [](CallArgs& a) { return reply(ai::get_ai_api_key(a.text(0))); },
         RunsOn::Task},
        {"delete_ai_api_key",
         {text("presetId")},
         [](CallArgs& a) { return reply(ai::delete_ai_api_key(a.text(0))); },
         RunsOn::Task},
        {"clear_ai_api_keys", {}, [](CallArgs&) { return reply(ai::clear_ai_api_keys()); }, RunsOn::Task},
        {"check_agent_path",
         {path("projectPath"), path("path")},
         [](CallArgs& a) { return reply(ai::check_agent_path(a.text(0), a.text(1))); },
         RunsOn::AssistantQueue},
    };
}

}  // namespace

const std::vector<CommandRow>& command_table() {
    static const std::vector<CommandRow> table = make_table();
    return table;
}

}  // namespace vx
