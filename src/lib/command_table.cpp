// The 58 commands the page can call: name, arguments in decoding order, and the function that does the
// work.
#include "ai/ai_commands.h"
#include "code_index/code_index.h"
#include "git/git_commands.h"
#include "lib/command.h"
#include "lib/core_commands.h"
#include "project/project_service.h"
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
         }},
        {"write_terminal",
         {terminal_registry(), text("id"), text("data")},
         [](CallArgs& a) { return reply(terminal::write_terminal(a.terminals(), a.text(1), a.text(2))); }},
        {"resize_terminal",
         {terminal_registry(), text("id"), u16("cols"), u16("rows")},
         [](CallArgs& a) { return reply(terminal::resize_terminal(a.terminals(), a.text(1), a.u16(2), a.u16(3))); }},
        {"close_terminal",
         {terminal_registry(), text("id")},
         [](CallArgs& a) { return reply(terminal::close_terminal(a.terminals(), a.text(1))); }},
        {"list_terminals",
         {terminal_registry()},
         [](CallArgs& a) { return reply(terminal::list_terminals(a.terminals())); }},

        // Project and files
        {"get_recent_projects", {}, [](CallArgs&) { return reply(project::get_recent_projects()); }},
        {"add_recent_project",
         {path("path")},
         [](CallArgs& a) { return reply(project::add_recent_project(a.text(0))); }},
        {"remove_recent_project",
         {path("path")},
         [](CallArgs& a) { return reply(project::remove_recent_project(a.text(0))); }},
        {"clear_recent_projects", {}, [](CallArgs&) { return reply(project::clear_recent_projects()); }},
        {"pick_folder",
         {calling_window()},
         [](CallArgs& a) { return reply(project::pick_folder(a.window())); },
         /*runs_as_task=*/true},
        {"read_directory", {path("path")}, [](CallArgs& a) { return reply(project::read_directory(a.text(0))); }},
        {"read_file_content", {path("path")}, [](CallArgs& a) { return reply(project::read_file_content(a.text(0))); }},
        {"write_file_content",
         {path("path"), text("content")},
         [](CallArgs& a) { return reply(project::write_file_content(a.text(0), a.text(1))); }},
        {"get_project_name", {path("path")}, [](CallArgs& a) { return reply(project::get_project_name(a.text(0))); }},
        {"create_file", {path("path")}, [](CallArgs& a) { return reply(project::create_file(a.text(0))); }},
        {"create_directory", {path("path")}, [](CallArgs& a) { return reply(project::create_directory(a.text(0))); }},
        {"delete_path", {path("path")}, [](CallArgs& a) { return reply(project::delete_path(a.text(0))); }},
        {"rename_path",
         {path("oldPath"), path("newPath")},
         [](CallArgs& a) { return reply(project::rename_path(a.text(0), a.text(1))); }},
        {"copy_path",
         {path("src"), path("dest")},
         [](CallArgs& a) { return reply(project::copy_path(a.text(0), a.text(1))); }},
        {"scan_vexorin_sources",
         {path("path")},
         [](CallArgs& a) { return reply(project::scan_vexorin_sources(a.text(0))); }},
        {"scan_stdlib_sources",
         {path("path")},
         [](CallArgs& a) { return reply(project::scan_stdlib_sources(a.text(0))); }},

        // Git
        {"git_init", {path("path")}, [](CallArgs& a) { return reply(git::git_init(a.text(0))); }},
        {"git_repo_info", {path("path")}, [](CallArgs& a) { return reply(git::git_repo_info(a.text(0))); }},
        {"git_status", {path("path")}, [](CallArgs& a) { return reply(git::git_status(a.text(0))); }},
        {"git_branches", {path("path")}, [](CallArgs& a) { return reply(git::git_branches(a.text(0))); }},
        {"git_log",
         {path("path"), optional_u32("limit")},
         [](CallArgs& a) { return reply(git::git_log(a.text(0), a.optional_u32(1))); }},
        {"git_commit_detail",
         {path("path"), text("commitId")},
         [](CallArgs& a) { return reply(git::git_commit_detail(a.text(0), a.text(1))); }},
        {"git_commit_diff",
         {path("path"), text("commitId"), optional_path("filePath")},
         [](CallArgs& a) { return reply(git::git_commit_diff(a.text(0), a.text(1), a.optional_text(2))); }},
        {"git_diff",
         {path("path"), optional_path("filePath"), optional_bool("staged")},
         [](CallArgs& a) { return reply(git::git_diff(a.text(0), a.optional_text(1), a.optional_bool(2))); }},
        {"git_stage",
         {path("path"), path("filePath")},
         [](CallArgs& a) { return reply(git::git_stage(a.text(0), a.text(1))); }},
        {"git_unstage",
         {path("path"), path("filePath")},
         [](CallArgs& a) { return reply(git::git_unstage(a.text(0), a.text(1))); }},
        {"git_stage_all", {path("path")}, [](CallArgs& a) { return reply(git::git_stage_all(a.text(0))); }},
        {"git_unstage_all", {path("path")}, [](CallArgs& a) { return reply(git::git_unstage_all(a.text(0))); }},
        {"git_commit",
         {path("path"), text("message")},
         [](CallArgs& a) { return reply(git::git_commit(a.text(0), a.text(1))); }},
        {"git_checkout_branch",
         {path("path"), text("branchName")},
         [](CallArgs& a) { return reply(git::git_checkout_branch(a.text(0), a.text(1))); }},
        {"git_create_branch",
         {path("path"), text("branchName")},
         [](CallArgs& a) { return reply(git::git_create_branch(a.text(0), a.text(1))); }},
        {"git_delete_branch",
         {path("path"), text("branchName")},
         [](CallArgs& a) { return reply(git::git_delete_branch(a.text(0), a.text(1))); }},
        {"git_list_remotes", {path("path")}, [](CallArgs& a) { return reply(git::git_list_remotes(a.text(0))); }},
        {"git_add_remote",
         {path("path"), text("name"), text("url")},
         [](CallArgs& a) { return reply(git::git_add_remote(a.text(0), a.text(1), a.text(2))); }},
        {"git_remove_remote",
         {path("path"), text("name")},
         [](CallArgs& a) { return reply(git::git_remove_remote(a.text(0), a.text(1))); }},
        {"git_push",
         {path("path"), optional_text("remote"), optional_text("branch"), optional_bool("setUpstream")},
         [](CallArgs& a) {
             return reply(git::git_push(a.text(0), a.optional_text(1), a.optional_text(2), a.optional_bool(3)));
         }},
        {"git_pull",
         {path("path"), optional_text("remote")},
         [](CallArgs& a) { return reply(git::git_pull(a.text(0), a.optional_text(1))); }},
        {"git_discard_file",
         {path("path"), path("filePath")},
         [](CallArgs& a) { return reply(git::git_discard_file(a.text(0), a.text(1))); }},
        {"git_discard_all", {path("path")}, [](CallArgs& a) { return reply(git::git_discard_all(a.text(0))); }},
        {"git_revert_commit",
         {path("path"), text("commitId")},
         [](CallArgs& a) { return reply(git::git_revert_commit(a.text(0), a.text(1))); }},
        {"git_reset_to_commit",
         {path("path"), text("commitId"), text("mode")},
         [](CallArgs& a) { return reply(git::git_reset_to_commit(a.text(0), a.text(1), a.text(2))); }},

        // Code index
        {"build_code_index",
         {path("projectPath")},
         [](CallArgs& a) { return reply(code_index::build_code_index(a.text(0))); }},
        {"get_index_status",
         {path("projectPath")},
         [](CallArgs& a) { return reply(code_index::get_index_status(a.text(0))); }},
        {"reset_code_index",
         {path("projectPath")},
         [](CallArgs& a) { return reply(code_index::reset_code_index(a.text(0))); }},
        {"search_code_index",
         {path("projectPath"), text("query"), optional_count("maxResults")},
         [](CallArgs& a) { return reply(code_index::search_code_index(a.text(0), a.text(1), a.optional_count(2))); }},
        {"get_file_summaries",
         {path("projectPath")},
         [](CallArgs& a) { return reply(code_index::get_file_summaries(a.text(0))); }},

        // Assistant: the presets' keys wait on the credential store, which may prompt, so they run as tasks.
        {"set_ai_api_key",
         {text("presetId"), text("apiKey")},
         [](CallArgs& a) { return reply(ai::set_ai_api_key(a.text(0), a.text(1))); },
         /*runs_as_task=*/true},
        {"get_ai_api_key",
         {text("presetId")},
         [](CallArgs& a) { return reply(ai::get_ai_api_key(a.text(0))); },
         /*runs_as_task=*/true},
        {"delete_ai_api_key",
         {text("presetId")},
         [](CallArgs& a) { return reply(ai::delete_ai_api_key(a.text(0))); },
         /*runs_as_task=*/true},
        {"clear_ai_api_keys", {}, [](CallArgs&) { return reply(ai::clear_ai_api_keys()); }, /*runs_as_task=*/true},
        {"check_agent_path",
         {path("projectPath"), path("path")},
         [](CallArgs& a) { return reply(ai::check_agent_path(a.text(0), a.text(1))); }},
    };
}

}  // namespace

const std::vector<CommandRow>& command_table() {
    static const std::vector<CommandRow> table = make_table();
    return table;
}

}  // namespace vx
