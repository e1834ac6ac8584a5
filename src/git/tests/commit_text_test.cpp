/*
 * Compares read_plain_commit, which reads a commit from its raw bytes, with the library's own
 * parser. Each case is written to the object database as it stands, read back raw for the fast
 * reading and looked up again through the library. The fast reading may decline a commit, but what
 * it accepts has to agree on message, author, address, time and parents.
 */
#include "git/commit_text.h"

#include "fixture.h"
#include "git/repo.h"

namespace vx::git {
namespace {

using namespace testing;

using OdbPtr = Owned<git_odb, git_odb_free>;
using OdbObjectPtr = Owned<git_odb_object, git_odb_object_free>;

constexpr const char* kTree = "tree 4b825dc642cb6eb9a060e54bf8d69288fbee4904\n";
// No commit with this id is ever made. The object is stored without checking its links, and the
// test compares parent ids without loading the parents.
constexpr const char* kParent = "parent 1111111111111111111111111111111111111111\n";

// Every commit the fast reading accepts must read exactly as the library reads it; the rest is left to the
// library. `plain` says which side a form falls on, so the forms every git program writes stay fast.
TEST(PlainCommit, ReadsAsTheLibraryReadsIt) {
    struct Case {
        std::string name;
        std::string text;
        bool plain;
    };
    // The time is 100 seconds later than the usual author time of 1700000000, so the time check
    // below fails if the author's time is taken for the commit time.
    const std::string committer = "committer C <c@example.com> 1700000100 +0800\n";
    const std::vector<Case> cases = {
        {"ordinary",
         std::string(kTree) + kParent + "author A U <a@x> 1700000000 +0800\n" + committer + "\nsubject\n\nbody\n",
         true},
        {"root commit", std::string(kTree) + "author A <a@x> 1700000000 +0000\n" + committer + "\nroot\n", true},
        {"merge",
         std::string(kTree) + kParent + "parent 2222222222222222222222222222222222222222\n" +
             "author A <a@x> 1700000000 -0130\n" + committer + "\nMerge\n",
         true},
        {"spaces around name and address",
         std::string(kTree) + "author   Spacey\t <  sp@x > 1700000000 +0000\n" + committer + "\nm\n", true},
        {"angle brackets in the name",
         std::string(kTree) + "author A <b> C <c@d> 1700000000 +0000\n" + committer + "\nm\n", true},
        {"extra headers and blank lines before the message",
         std::string(kTree) + "author A <a@x> 1700000000 +0000\n" + committer +
             "encoding ISO-8859-1\ngpgsig -----BEGIN-----\n line\n -----END-----\n\n\n\nsubject\n",
         true},
        {"no message", std::string(kTree) + "author A <a@x> 1700000000 +0000\n" + committer, true},
        {"committer without zone",
         std::string(kTree) + "author A <a@x> 1700000000 +0000\ncommitter C <c@x> 1700000100\n\nm\n", true},
        {"two authors",
         std::string(kTree) + "author A <a@x> 1700000000 +0000\nauthor B <b@x> 1 +0000\n" + committer + "\nm\n", false},
        {"author without time", std::string(kTree) + "author A <a@x>\n" + committer + "\nm\n", false},
        {"odd time", std::string(kTree) + "author A <a@x> 17x +0000\n" + committer + "\nm\n", false},
        {"NUL in the message",
         std::string(kTree) + "author A <a@x> 1 +0000\n" + committer + "\nbefore" + std::string(1, '\0') + "after\n",
         false},
    };
    Repo repo;
    auto opened = discover_and_open(repo.str());
    ASSERT_TRUE(opened.ok());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        repo.write("object", c.text);
        // --literally stores even malformed commits, which git would otherwise refuse. The output
        // is the id and a newline, so the first 40 characters are the id.
        const std::string hex = repo.git({"hash-object", "-t", "commit", "-w", "--literally", "object"}).substr(0, 40);
        git_oid id;
        ASSERT_EQ(git_oid_fromstr(&id, hex.c_str()), 0);
        OdbPtr odb;
        ASSERT_EQ(git_repository_odb(out(odb), opened->get()), 0);
        OdbObjectPtr object;
        // read_plain_commit needs the stored bytes, which belong to this object; the pointer
        // passed below is valid only while the object lives.
        ASSERT_EQ(git_odb_read(out(object), odb.get(), &id), 0);
        CommitFields fields;
        const bool plain = read_plain_commit(
            {static_cast<const char*>(git_odb_object_data(object.get())), git_odb_object_size(object.get())}, fields);
        EXPECT_EQ(plain, c.plain);
        CommitPtr commit;
        // Some of the odd forms may be rejected by the library as well. Then the fast reading must
        // have declined too, and taking the error clears it before the next case.
        if (git_commit_lookup(out(commit), opened->get(), &id) < 0) {
            take_last_error(-1);
            EXPECT_FALSE(plain) << "the library cannot read it";
            continue;
        }
        // A declined commit leaves nothing to compare; the check of plain above has already
        // covered it.
        if (!plain) continue;
        // The library drops leading newlines from a message, so with several blank lines before
        // "subject" the fast reading has to skip them as well.
        EXPECT_EQ(fields.message, git_commit_message(commit.get()));
        EXPECT_EQ(fields.author, git_commit_author(commit.get())->name);
        EXPECT_EQ(fields.email, git_commit_author(commit.get())->email);
        EXPECT_EQ(fields.time, git_commit_time(commit.get()));
        // Has to be fatal: the loop below uses this size to index the library's parents too.
        ASSERT_EQ(fields.parents.size(), git_commit_parentcount(commit.get()));
        for (unsigned p = 0; p < fields.parents.size(); ++p)
            EXPECT_TRUE(git_oid_equal(&fields.parents[p], git_commit_parent_id(commit.get(), p)));
    }
}

}  // namespace
}  // namespace vx::git
