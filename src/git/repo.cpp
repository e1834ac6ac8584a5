/*
 * Turns the texts a caller passes in into open library handles, and library ids, names and times
 * back into strings. Opening runs in a fixed order: initialise the library, check the path as
 * text, find the git folder, open it, mark it as open, then recover what a killed command left.
 * The handle that comes back has therefore been through recovery, and the index, HEAD and commit
 * lookups below take it as their input.
 */
#include "git/repo.h"

#include <algorithm>
#include <ctime>
#include <mutex>

#include "git/git_commands.h"
#include "git/recovery.h"
#include "platform/text.h"

namespace vx::git {

void ensure_library() {
    static std::once_flag once;
    std::call_once(once, [] { git_libgit2_init(); });
}

std::string object_id_to_string(const git_oid& id) {
    char hex[GIT_OID_HEXSZ + 1];
    git_oid_tostr(hex, sizeof hex, &id);
    return std::string(hex);
}

Result<std::string> library_path(std::string_view path) {
    if (!is_valid_utf8(path)) return error(std::string(text::kNotUnicode));
    // The library receives a C string, so a NUL inside the view would end the path early and name
    // another place.
    if (path.find('\0') != std::string_view::npos) return error(std::string(text::kNulByte));
    return std::string(path);
}

Result<std::string> index_path(std::string_view file_path) {
    const std::string shown(file_path);
    if (file_path.empty()) return error("repo path should not be empty");
    if (file_path.front() == '/') return error("repo path `" + shown + "` should be relative");
    // Only a whole first step is compared: "./a" is refused, while for ".gitignore" the step is
    // ".gitignore" and passes. Without a slash, find gives npos and substr keeps the whole text.
    const std::string_view first = file_path.substr(0, file_path.find('/'));
    if (first == ".") return error("repo path `" + shown + "` should not start with `.`");
    if (first == "..") return error("repo path `" + shown + "` should not start with `..`");
    if (!is_valid_utf8(file_path)) return error(std::string(text::kNotUnicode));
    std::string prepared = shown;
    std::replace(prepared.begin(), prepared.end(), '\\', '/');
    if (prepared.find('\0') != std::string::npos) return error(std::string(text::kNulByte));
    return prepared;
}

Result<std::vector<std::string>> path_list(std::vector<std::string_view> paths) {
    std::vector<std::string> out;
    for (std::string_view p : paths) {
        std::string s(p);
        std::replace(s.begin(), s.end(), '\\', '/');
        if (s.find('\0') != std::string::npos) return error(std::string(text::kNulByte));
        out.push_back(std::move(s));
    }
    return out;
}

Result<RepoPtr> discover_and_open(std::string_view path) {
    ensure_library();
    auto lib_path = library_path(path);
    if (!lib_path) return std::move(lib_path).take_error();
    Buffer found;
    if (int rc = git_repository_discover(&found.buf, lib_path->c_str(), 1, nullptr); rc < 0) return lib_error(rc);
    RepoPtr repo;
    if (int rc = git_repository_open(out(repo), found.buf.ptr); rc < 0) return lib_error(rc);
    // The mark has to be there before recovery takes locks of its own: were this process killed
    // inside it, the next command would clear only a lock written after its owner's mark.
    mark_open(repo.get());
    recover_interrupted_work(repo.get());
    return repo;
}

Result<RepoPtr> open_repo(std::string_view path) {
    auto repo = discover_and_open(path);
    if (!repo) return prefixed(text::kOpenRepo, repo.error());
    return repo;
}

Result<CommitPtr> head_commit(git_repository* repo) {
    ReferencePtr head;
    if (int rc = git_repository_head(out(head), repo); rc < 0) return lib_error(rc);
    ObjectPtr object;
    if (int rc = git_reference_peel(out(object), head.get(), GIT_OBJECT_COMMIT); rc < 0) return lib_error(rc);
    // Peeling to GIT_OBJECT_COMMIT is what makes this cast valid, and release hands ownership over
    // so that the object is freed once.
    return CommitPtr(reinterpret_cast<::git_commit*>(object.release()));
}

Result<IndexPtr> repo_index(git_repository* repo) {
    IndexPtr index;
    if (int rc = git_repository_index(out(index), repo); rc < 0) return lib_error(rc);
    return index;
}

std::optional<std::string> head_shorthand(git_repository* repo) {
    ReferencePtr head;
    if (int rc = git_repository_head(out(head), repo); rc < 0) {
        take_last_error(rc);
        return std::nullopt;
    }
    const char* name = git_reference_shorthand(head.get());
    if (!name || !is_valid_utf8(name)) return std::nullopt;
    return std::string(name);
}

Result<CommitPtr> lookup_commit(git_repository* repo, std::string_view commit_id) {
    git_oid id;
    // The lookup is for the exact id: "abc" becomes abc followed by 37 zeros, so an abbreviated id
    // is not expanded to the commit it stands for.
    if (int rc = git_oid_fromstrn(&id, commit_id.data(), commit_id.size()); rc < 0) return lib_error(rc);
    CommitPtr commit;
    if (int rc = git_commit_lookup(out(commit), repo, &id); rc < 0) return lib_error(rc);
    return commit;
}

std::string utf8_or_empty(const char* text) {
    if (!text || !is_valid_utf8(text)) return {};
    return std::string(text);
}

std::string local_date_text(std::int64_t seconds) {
    // Outside the calendar's range (years beyond ±262,143) the date is the epoch.
    constexpr std::int64_t kMin = -8334632851200LL, kMax = 8210298412799LL;
    // Time 0 is still shown in the local zone, so five hours behind UTC it reads 1969-12-31 19:00.
    std::time_t t = (seconds < kMin || seconds > kMax) ? 0 : static_cast<std::time_t>(seconds);
    std::tm local{};
    if (!localtime_r(&t, &local)) {
        // No zone rules for that instant: show it in UTC rather than fail.
        if (!gmtime_r(&t, &local)) return "1970-01-01 00:00";
    }
    char buf[64];
    const std::size_t n = std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M", &local);
    return std::string(buf, n);
}

Status git_init(std::string_view path) {
    ensure_library();
    auto lib_path = library_path(path);
    if (!lib_path) return prefixed(text::kInit, lib_path.error());
    git_repository_init_options options;
    git_repository_init_options_init(&options, GIT_REPOSITORY_INIT_OPTIONS_VERSION);
    // Missing parent folders are created along with the last one, and mode 0 leaves permissions to
    // the umask. On an existing repository the call reinitialises it and keeps its history.
    options.flags = GIT_REPOSITORY_INIT_MKDIR | GIT_REPOSITORY_INIT_MKPATH | GIT_REPOSITORY_INIT_EXTERNAL_TEMPLATE;
    options.mode = 0;
    RepoPtr repo;
    if (int rc = git_repository_init_ext(out(repo), lib_path->c_str(), &options); rc < 0)
        return lib_error(text::kInit, rc);
    return {};
}

}  // namespace vx::git
