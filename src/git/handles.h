// Owning handles for libgit2 objects: every object a command creates is released on every path.
#pragma once

#include <git2.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace vx::git {

template <class T, void (*Free)(T*)>
struct Deleter {
    void operator()(T* p) const { Free(p); }
};

template <class T, void (*Free)(T*)>
using Owned = std::unique_ptr<T, Deleter<T, Free>>;

// Frees the repository and, with the last handle of this process, takes its open mark away (recovery.h).
void release_repository(git_repository* repo);

using RepoPtr = Owned<git_repository, release_repository>;
using IndexPtr = Owned<git_index, git_index_free>;
using ReferencePtr = Owned<git_reference, git_reference_free>;
using ObjectPtr = Owned<git_object, git_object_free>;
using CommitPtr = Owned<::git_commit, git_commit_free>;
using TreePtr = Owned<git_tree, git_tree_free>;
using DiffPtr = Owned<::git_diff, git_diff_free>;
using PatchPtr = Owned<git_patch, git_patch_free>;
using BlobPtr = Owned<git_blob, git_blob_free>;
using StatusListPtr = Owned<git_status_list, git_status_list_free>;
using SignaturePtr = Owned<git_signature, git_signature_free>;
using RemotePtr = Owned<git_remote, git_remote_free>;
using BranchIteratorPtr = Owned<git_branch_iterator, git_branch_iterator_free>;
using ReferenceIteratorPtr = Owned<git_reference_iterator, git_reference_iterator_free>;
using RevwalkPtr = Owned<git_revwalk, git_revwalk_free>;
using ConfigPtr = Owned<git_config, git_config_free>;
using OdbPtr = Owned<git_odb, git_odb_free>;
using OdbObjectPtr = Owned<git_odb_object, git_odb_object_free>;
using ReflogPtr = Owned<git_reflog, git_reflog_free>;
using TransactionPtr = Owned<git_transaction, git_transaction_free>;

// Lets a C "out" parameter fill a handle: git_repository_index(out(index), repo.get()).
// The handle takes the pointer when the full expression ends.
template <class Handle>
class OutParam {
public:
    explicit OutParam(Handle& h) : handle_(h) {}
    OutParam(const OutParam&) = delete;
    ~OutParam() { handle_.reset(raw_); }
    operator typename Handle::pointer *() { return &raw_; }

private:
    Handle& handle_;
    typename Handle::pointer raw_ = nullptr;
};

template <class Handle>
OutParam<Handle> out(Handle& h) {
    return OutParam<Handle>(h);
}

// A library buffer (discovered paths, printed patches), disposed on scope exit.
struct Buffer {
    git_buf buf = GIT_BUF_INIT;
    Buffer() = default;
    Buffer(const Buffer&) = delete;
    ~Buffer() { git_buf_dispose(&buf); }
    std::string str() const { return buf.ptr ? std::string(buf.ptr, buf.size) : std::string(); }
};

// A string array whose texts this object owns (path lists, pathspecs).
class StrArray {
public:
    explicit StrArray(std::vector<std::string> items) : items_(std::move(items)) {
        for (auto& s : items_) ptrs_.push_back(s.data());
        array_.strings = ptrs_.data();
        array_.count = ptrs_.size();
    }
    StrArray(const StrArray&) = delete;
    git_strarray* get() { return &array_; }

private:
    std::vector<std::string> items_;
    std::vector<char*> ptrs_;
    git_strarray array_{};
};

// A string array the library filled (remote names), disposed on scope exit.
struct LibraryStrArray {
    git_strarray array{};
    LibraryStrArray() = default;
    LibraryStrArray(const LibraryStrArray&) = delete;
    ~LibraryStrArray() { git_strarray_dispose(&array); }
};

// libgit2 is initialised once per process, before its first use; every command may be the first.
void ensure_library();

// The 40-digit lower-case hexadecimal text of an object id.
std::string object_id_to_string(const git_oid& id);

// Object ids as keys of hash tables: their bytes are already evenly spread.
struct ObjectIdHash {
    std::size_t operator()(const git_oid& id) const noexcept {
        std::size_t h;
        std::memcpy(&h, id.id, sizeof h);
        return h;
    }
};
// Compared in place: the lane graph compares ids for every lane of every row, too often for a library call.
struct ObjectIdEqual {
    bool operator()(const git_oid& a, const git_oid& b) const noexcept {
        return std::memcmp(a.id, b.id, GIT_OID_RAWSZ) == 0;
    }
};

}  // namespace vx::git
