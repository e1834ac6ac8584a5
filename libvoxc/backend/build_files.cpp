/*
 * Reads whole files and writes them through a temporary neighbour that is renamed over the target.
 * The inner functions answer a reason as text, where empty means success. The two output functions
 * pass that text to one reporter, which turns it into a diagnostic and a bool.
 */
#include "backend/build_files.h"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "diag/messages.h"
#include "util/options.h"

namespace voxc {

namespace fs = std::filesystem;

namespace {
// The system's text for the last failed call, for the streams that keep no error of their own.
std::string lastError(std::errc fallback) {
    // errno may still be zero after a stream fails, so the caller's fallback supplies a message
    // and the reason is never mistaken for success.
    int code = errno;
    return (code != 0 ? std::error_code(code, std::generic_category()) : std::make_error_code(fallback)).message();
}
}  // namespace

std::optional<std::string> readFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Reaching the end of the file does not set bad, so an empty file gives an empty string and
    // not nullopt.
    if (in.bad()) return std::nullopt;
    return bytes;
}

std::string makeFolder(const std::string& folder) {
    std::error_code error;
    fs::create_directories(folder, error);
    if (error) return error.message();
    // The path itself is checked, since create_directories also returns false for a folder that
    // already existed.
    if (!fs::is_directory(folder, error)) return std::make_error_code(std::errc::not_a_directory).message();
    return {};
}

std::string replaceFile(const std::string& path, std::string_view bytes) {
    fs::path target(path);
    if (target.has_parent_path()) {
        if (auto failed = makeFolder(target.parent_path().string()); !failed.empty()) return failed;
    }
    fs::path part = target;
    // Appends to the file name, so a.txt becomes a.txt.part in the same folder, where a rename
    // need not cross file systems.
    part += ".part";
    {
        // Cleared so that an older error is not reported as this one's reason.
        errno = 0;
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        if (!out) return lastError(std::errc::permission_denied);
        out.write(bytes.data(), std::streamsize(bytes.size()));
        // Closing flushes the buffered bytes, so some write errors show only in the test after it.
        out.close();
        if (!out) {
            std::string reason = lastError(std::errc::io_error);
            std::error_code ignored;
            fs::remove(part, ignored);
            return reason;
        }
    }
    std::error_code error;
    fs::rename(part, target, error);
    if (error) {
        std::error_code ignored;
        fs::remove(part, ignored);
        return error.message();
    }
    return {};
}

namespace {
bool reportFailure(const ContextPtr& context, const std::string& key, const std::string& path,
                   const std::string& reason) {
    if (reason.empty()) return true;
    reportAt(*Messages::instance(context), Uri{}, Range{}, int32_t(LogLevel::ERROR), key, {path, reason});
    return false;
}
}  // namespace

bool makeOutputFolder(const ContextPtr& context, const std::string& folder) {
    return reportFailure(context, "output.dir.create-failed", folder, makeFolder(folder));
}

bool writeOutputFile(const ContextPtr& context, const std::string& path, std::string_view bytes) {
    return reportFailure(context, "output.file.write-failed", path, replaceFile(path, bytes));
}

}  // namespace voxc
