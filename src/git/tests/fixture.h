// Real repositories for the tests, made with the git program in temp folders. The git program and the
// library see only the test's own configuration: a temp HOME, no system file, fixed dates and identity.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "git/git_commands.h"

namespace vx::git::testing {

namespace fs = std::filesystem;

// Call once before anything touches git: points HOME at a temp folder and the library's search paths at it.
void isolate_git();

// Runs `git ARGS` in `dir`; a failing git makes the test fail. Returns its standard output.
std::string git(const fs::path& dir, const std::vector<std::string>& args);
// The same with the author and committer date set to `date` (any form git reads).
std::string git_dated(const fs::path& dir, const std::vector<std::string>& args, const std::string& date);
// Runs `git ARGS` in `dir` and returns its exit code, output ignored (for commands expected to fail).
int git_rc(const fs::path& dir, const std::vector<std::string>& args);

void write_file(const fs::path& file, const std::string& content);
std::string read_file(const fs::path& file);

// A fresh temp folder, removed with everything in it when the test ends.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    const fs::path& path() const { return path_; }
    std::string str() const { return path_.string(); }

private:
    fs::path path_;
};

// A repository in a temp folder on branch "main".
class Repo {
public:
    Repo();  // git init
    const fs::path& dir() const { return tmp_.path(); }
    std::string str() const { return tmp_.str(); }
    std::string git(const std::vector<std::string>& args) const { return testing::git(dir(), args); }
    void write(const std::string& rel, const std::string& content) const { write_file(dir() / rel, content); }
    std::string read(const std::string& rel) const { return read_file(dir() / rel); }
    bool exists(const std::string& rel) const { return fs::exists(fs::symlink_status(dir() / rel)); }
    // Writes the files, stages them and commits; returns the full id. Each commit of a Repo is one minute
    // newer than the one before, so time-sorted walks have one order.
    std::string commit(const std::vector<std::pair<std::string, std::string>>& files, const std::string& message);
    std::string head() const;

    // The date the next commit() uses, advanced by it.
    std::string next_date();

private:
    TempDir tmp_;
    int minutes_ = 0;
};

// "status path staged +a -d" lines, one per record, for compact comparisons.
std::vector<std::string> describe(const std::vector<FileStatus>& records);

}  // namespace vx::git::testing
