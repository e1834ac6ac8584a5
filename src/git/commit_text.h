// The fields of a commit that the log shows, read straight from the commit object's text.
//
// The log and the ahead/behind count read every commit of a long history; parsing each one into a library commit allocates its whole
// header, message and signatures and keeps them in the repository's cache until the walk ends. Commits in
// the plain form every git program writes are read here instead, with the library's own rules; anything
// else is left to the library (the caller then looks the commit up), so odd commits read exactly as before.
#pragma once

#include <git2.h>

#include <cstdint>
#include <string_view>
#include <vector>

#include "git/handles.h"

namespace vx::git {

struct CommitFields {
    std::string_view message;  // everything after the header, as git_commit_message gives it
    std::string_view author;   // name and e-mail address as the library trims them
    std::string_view email;
    std::int64_t time = 0;  // the committer's
    std::vector<git_oid> parents;
};

// False when `object` (a commit object's text) is not in the plain form; `out` is then unspecified.
bool read_plain_commit(std::string_view object, CommitFields& out);

// One commit's fields, read from its object's text when that is in the plain form (a walk has just read the
// object, so the library hands it over from its cache), else from the library's commit.
class CommitReader {
public:
    explicit CommitReader(git_repository* repo);

    // The views in `fields` stay valid until the next call. The library error code on failure.
    int read(const git_oid& id, CommitFields& fields);

private:
    git_repository* repo_;
    OdbPtr odb_;
    OdbObjectPtr object_;
    CommitPtr commit_;
};

}  // namespace vx::git
