/*
 * Reads commits and splits their text into fields, trying a direct route first and leaving the
 * library to handle what that route declines. The reader looks for an object in the packs, then in
 * the object database; the parser accepts the strict common layout and otherwise lets the library
 * parse the commit again. The text fields are views, not copies: they point into the text that was
 * parsed or into the library commit held by the reader. A later parse or read on the same reader
 * can therefore invalidate them.
 */
#include "git/commit_text.h"

#include <charconv>

#include "git/errors.h"

namespace vx::git {

namespace {

bool starts_with(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// The library's idea of white space around names and addresses.
bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == '\v'; }

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && is_space(s.front())) s.remove_prefix(1);
    while (!s.empty() && is_space(s.back())) s.remove_suffix(1);
    return s;
}

// The length is tested first because the library also accepts shorter ids and pads them. A failed
// attempt must not leave its error behind, hence the clearing.
bool is_id(std::string_view hex) {
    git_oid id;
    if (hex.size() != GIT_OID_HEXSZ || git_oid_fromstrn(&id, hex.data(), hex.size()) < 0) {
        git_error_clear();
        return false;
    }
    return true;
}

bool is_digits(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

// "Name <e-mail> 1700000000 +0800": the name and address are found around the last '<' and '>', as the
// library finds them; the time and zone must be plain numbers.
bool read_signature(std::string_view s, std::string_view& name, std::string_view& email, std::int64_t& time) {
    const std::size_t open = s.rfind('<'), close = s.rfind('>');
    // The order matters too: a '>' before the last '<' would make the length of the address wrap.
    if (open == std::string_view::npos || close == std::string_view::npos || close <= open) return false;
    name = trimmed(s.substr(0, open));
    email = trimmed(s.substr(open + 1, close - open - 1));
    std::string_view when = s.substr(close + 1);
    if (!starts_with(when, " ")) return false;
    when.remove_prefix(1);
    const std::size_t space = when.find(' ');
    const std::string_view seconds = when.substr(0, space);
    // Eighteen digits at most always fit a signed 64-bit number, so the conversion below cannot
    // overflow.
    if (!is_digits(seconds) || seconds.size() > 18) return false;
    // The zone may be missing altogether; when present, its form is checked but its value is not
    // kept.
    if (space != std::string_view::npos) {
        const std::string_view zone = when.substr(space + 1);
        if (zone.size() != 5 || (zone[0] != '+' && zone[0] != '-') || !is_digits(zone.substr(1))) return false;
    }
    return std::from_chars(seconds.data(), seconds.data() + seconds.size(), time).ec == std::errc();
}

}  // namespace

// Returning false means "not in the plain layout", not "broken", and can leave the output partly
// filled. On success the text fields point into the object's bytes, which must outlive them.
bool read_plain_commit(std::string_view object, CommitFields& out) {
    out.parents.clear();
    // The library's copies of names and messages end at a NUL byte: such commits are left to it.
    if (object.find('\0') != std::string_view::npos) return false;
    std::string_view rest = object;
    std::string_view line;
    auto next_line = [&rest, &line] {
        const std::size_t end = rest.find('\n');
        // A last line without a newline is not taken as a line, so a header cut short makes the
        // required fields fail.
        if (end == std::string_view::npos) return false;
        line = rest.substr(0, end);
        rest.remove_prefix(end + 1);
        return true;
    };
    if (!next_line() || !starts_with(line, "tree ") || !is_id(line.substr(5))) return false;
    // Peeks at the unread text, so the line after the last parent is still there for the author
    // check. A root commit skips the loop.
    while (starts_with(rest, "parent ")) {
        git_oid parent;
        // Seven characters for "parent " plus the 40 of the id: the line must be exactly 47 long.
        if (!next_line() || line.size() != 7 + GIT_OID_HEXSZ ||
            git_oid_fromstrn(&parent, line.data() + 7, GIT_OID_HEXSZ) < 0) {
            git_error_clear();
            return false;
        }
        out.parents.push_back(parent);
    }
    std::int64_t author_time = 0;
    std::string_view committer_name, committer_email;
    if (!next_line() || !starts_with(line, "author ") ||
        !read_signature(line.substr(7), out.author, out.email, author_time))
        return false;
    if (starts_with(rest, "author ")) return false;  // several authors: the library skips the extra ones
    if (!next_line() || !starts_with(line, "committer ") ||
        !read_signature(line.substr(10), committer_name, committer_email, out.time))
        return false;
    // Further header lines (encoding, signatures, merged tags) end at the first empty line; the message
    // follows it. Without an empty line there is no message.
    out.message = {};
    while (!rest.empty()) {
        // A newline at the very start of the unread text is the empty line that closes the header.
        if (rest.front() == '\n') {
            out.message = rest.substr(1);
            break;
        }
        if (!next_line()) break;
    }
    while (!out.message.empty() && out.message.front() == '\n') out.message.remove_prefix(1);
    return true;
}

CommitReader::CommitReader(git_repository* repo)
    : repo_(repo), packs_(std::string(git_repository_commondir(repo)) + "objects") {
    // Failure leaves the database null; the methods below test for that and go on without it.
    if (int rc = git_repository_odb(out(odb_), repo); rc < 0) take_last_error(rc);
}

// Appends to the text and keeps what was there before. Returns 0, or a negative code with the
// library's error left set for the caller.
int CommitReader::read_text(const git_oid& id, std::string& text) {
    const std::size_t before = text.size();
    git_object_t type = GIT_OBJECT_INVALID;
    if (packs_.read(id, text, type)) {
        if (type == GIT_OBJECT_COMMIT) return 0;
        // The packs have already appended an object of another type, so its bytes are taken off
        // again.
        text.resize(before);
    }
    OdbObjectPtr object;
    if (odb_) {
        if (int rc = git_odb_read(out(object), odb_.get(), &id); rc < 0) take_last_error(rc);
    }
    if (object && git_odb_object_type(object.get()) == GIT_OBJECT_COMMIT) {
        text.append(static_cast<const char*>(git_odb_object_data(object.get())), git_odb_object_size(object.get()));
        return 0;
    }
    // Missing, or not a commit: the library's lookup says which, in its own words.
    CommitPtr commit;
    if (int rc = git_commit_lookup(out(commit), repo_, &id); rc < 0) return rc;
    // The lookup succeeded although no readable commit was found above, so there is no library
    // error yet and one is set here.
    git_error_set_str(GIT_ERROR_INVALID, "the object is not a readable commit");
    return GIT_ERROR;
}

// Falls back to the full text when the packs cannot supply the head, so a caller must be ready for
// more than it asked for.
int CommitReader::read_head(const git_oid& id, std::string& text) {
    const std::size_t before = text.size();
    git_object_t type = GIT_OBJECT_INVALID;
    if (packs_.read_head(id, text, type)) {
        if (type == GIT_OBJECT_COMMIT) return 0;
        text.resize(before);
    }
    return read_text(id, text);
}

// Asks for the object's type without fetching its content. An object that is missing or unreadable
// counts as not a commit.
bool CommitReader::is_commit(const git_oid& id) {
    git_object_t type = GIT_OBJECT_INVALID;
    if (packs_.type_of(id, type)) return type == GIT_OBJECT_COMMIT;
    std::size_t size = 0;
    if (!odb_) return false;
    if (int rc = git_odb_read_header(&size, &type, odb_.get(), &id); rc < 0) {
        take_last_error(rc);
        return false;
    }
    return type == GIT_OBJECT_COMMIT;
}

int CommitReader::parse(const git_oid& id, std::string_view text, CommitFields& fields) {
    // Frees the commit of an earlier fallback, and with it the fields that pointed into it.
    commit_.reset();
    if (read_plain_commit(text, fields)) return 0;
    // The commit is kept in the member because the fields set below borrow its strings. All of
    // them are set afresh, which covers whatever the failed attempt left behind.
    if (int rc = git_commit_lookup(out(commit_), repo_, &id); rc < 0) return rc;
    const git_signature* author = git_commit_author(commit_.get());
    const char* message = git_commit_message(commit_.get());
    fields.message = message ? message : "";
    fields.author = author && author->name ? author->name : "";
    fields.email = author && author->email ? author->email : "";
    fields.time = git_commit_time(commit_.get());
    fields.parents.clear();
    for (unsigned p = 0, n = git_commit_parentcount(commit_.get()); p < n; ++p) {
        if (const git_oid* pid = git_commit_parent_id(commit_.get(), p)) fields.parents.push_back(*pid);
    }
    return 0;
}

int CommitReader::read(const git_oid& id, CommitFields& fields) {
    // The buffer is reused from call to call, so fields from the previous read must be used or
    // copied before this one.
    text_.clear();
    if (int rc = read_text(id, text_); rc < 0) return rc;
    return parse(id, text_, fields);
}

}  // namespace vx::git
