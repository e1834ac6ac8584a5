// What the status and the index refresh know about the work tree's files without asking the library.
#pragma once

#include <git2.h>
#include <sys/stat.h>

#include <string>

namespace vx::git {

// The whole of a regular file and its status, both of the one file opened; false for anything else (a FIFO
// is never waited on; with `follow_link` false, a link is not followed).
bool read_whole_file(const std::string& path, std::string& out, struct stat& st, bool follow_link = true);

// Whether a setting or an attribute file could make the library filter the contents of a tracked file
// before hashing it or change how it compares them (line endings, ident, filter and diff drivers): settings,
// the repository's and the user's and the system's attribute files, and a ".gitattributes" in any folder that
// holds tracked files or in the index itself. When none can, a file's bytes are its blob's bytes.
bool contents_may_be_filtered(git_repository* repo, git_index* index);

}  // namespace vx::git
