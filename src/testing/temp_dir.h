// Temp folders and small files for the native tests: real folders below $VX_TEST_TMP (else /tmp), removed with
// everything in them, and a per-user data folder of the test's own.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

namespace vx::test {

class TempDir {
public:
    // `shared`: reachable by other users (for the steps run as "nobody").
    explicit TempDir(bool shared = false) {
        const char* base = shared ? nullptr : std::getenv("VX_TEST_TMP");
        std::string pattern = std::string(base ? base : "/tmp") + "/vx-project-XXXXXX";
        if (!::mkdtemp(pattern.data())) std::abort();
        path_ = std::filesystem::canonical(pattern).string();
        if (shared) ::chmod(path_.c_str(), 0777);
    }
    ~TempDir() {
        // Undo any permission a test took away, so that everything can be removed.
        std::error_code ec;
        for (auto it = std::filesystem::recursive_directory_iterator(path_, ec);
             it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
            if (!it->is_symlink()) ::chmod(it->path().c_str(), 0777);
        }
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    std::string operator/(const std::string& rel) const { return path_ + "/" + rel; }

private:
    std::string path_;
};

// A fresh temp folder whose "data" subfolder is the per-user data folder (XDG_DATA_HOME) while this
// object lives; the variable's earlier value comes back afterwards.
class TempDataHome {
public:
    TempDataHome() {
        if (const char* old = std::getenv("XDG_DATA_HOME")) saved_ = old;
        ::setenv("XDG_DATA_HOME", (dir_.path() + "/data").c_str(), 1);
    }
    ~TempDataHome() {
        if (saved_) ::setenv("XDG_DATA_HOME", saved_->c_str(), 1);
        else ::unsetenv("XDG_DATA_HOME");
    }
    const std::string& path() const { return dir_.path(); }

private:
    TempDir dir_;
    std::optional<std::string> saved_;
};

inline void write_file(const std::string& path, const std::string& content) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << content;
}

inline std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline bool exists_no_follow(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

}  // namespace vx::test
