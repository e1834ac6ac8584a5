// The fields of a commit that the log shows, read straight from the commit object's text.
//
// The log and the ahead/behind count read every commit of a long history; parsing each one into a library
// commit allocates its whole header, message and signatures and keeps them in the repository's cache until the
// walk ends. Commits in
// the plain form every git program writes are read here instead, with the library's own rules; anything
// else is left to the library (the caller then looks the commit up), so odd commits read exactly as before.
#pragma once

#include <git2.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "git/handles.h"
#include "git/pack_objects.h"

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

// Commits' texts and fields: the text straight from the pack files when the commit is stored whole there (see
// pack_objects.h), else from the library's object database; the fields from the text when it is in the plain
// form, else from the library's commit.
class CommitReader {
public:
    explicit CommitReader(git_repository* repo);

    // The views in `fields` stay valid until the next call. The library error code on failure.
    int read(const git_oid& id, CommitFields& fields);
    // Appends the commit object's text to `text`. The library error code when it cannot be read or is no commit.
    int read_text(const git_oid& id, std::string& text);
    // The same, but the text may end right after the header when the rest would cost more to read: enough for
    // the parents and the time, not for the message.
    int read_head(const git_oid& id, std::string& text);
    // Whether the object is a commit (without reading it, where its type is known from the pack). False also
    // when it cannot be read.
    bool is_commit(const git_oid& id);
    // The fields of commit `id`, whose object's text is `text`. The views stay valid while `text` does and until
    // the next call.
    int parse(const git_oid& id, std::string_view text, CommitFields& fields);

private:
    git_repository* repo_;
    PackObjects packs_;
    OdbPtr odb_;
    std::string text_;  // of the commit read()
    CommitPtr commit_;
};

}  // namespace vx::git
