// What a project folder may hold besides plain files and folders, and folders that change while they are walked:
// pipes and devices, files too large to read, links out of the project, folders that vanish.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include "lib/json_writer.h"
#include "platform/files.h"
#include "project/file_commands.h"
#include "project/project_tree.h"
#include "testing/child_process.h"
#include "testing/temp_dir.h"

namespace {

using namespace vx::project;
using vx::test::TempDir;
using vx::test::write_file;
namespace fs = std::filesystem;

// Turns success and failure into one comparable text: "ok: " with the value as compact JSON, or
// the bare error text. This also lets a result cross the pipe from a child process.
template <class T>
std::string outcome(const vx::Result<T>& r) {
    return r.ok() ? "ok: " + vx::write_json_compact(r.value()) : r.error();
}
// For calls that answer no value, success is the bare "ok".
std::string outcome(const vx::Status& s) { return s.ok() ? "ok" : s.error(); }

// Runs `step` in a child that is ended after 20 s: a call that waits for good shows as "(no answer)" instead of
// holding up the whole test run.
std::string answered_in_time(const std::function<std::string()>& step) {
    // SIGALRM ends the child by default. in_child writes only once the step has returned, so a
    // child ended early leaves an empty text; a step must therefore not answer an empty text
    // itself.
    const std::string out = vx::test::in_child([] { ::alarm(20); }, step);
    return out.empty() ? "(no answer)" : out;
}

// bind() creates the socket's entry in the folder, and the entry stays after the descriptor is
// closed.
void make_socket(const std::string& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    // Zeroed because copy() adds no terminator; with at most size - 1 characters copied, the last
    // byte stays NUL.
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    path.copy(addr.sun_path, sizeof addr.sun_path - 1);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ::close(fd);
}

TEST(UnusualEntries, WhatIsNoRegularFileIsRefusedAtOnce) {
    TempDir d;
    ASSERT_EQ(::mkfifo((d / "pipe.vx").c_str(), 0600), 0);
    fs::create_symlink("/dev/zero", d / "zero.vx");
    fs::create_symlink("/dev/urandom", d / "random.txt");
    make_socket(d / "socket");
    write_file(d / "proj/a.vx", "a");
    ASSERT_EQ(::mkfifo((d / "proj/pipe.vx").c_str(), 0600), 0);
    fs::create_symlink("/dev/zero", d / "proj/zero.vx");
    // 基本库 is the library folder within the same project. It gets a good file and a pipe of its
    // own, so that the two scans can be told apart by what they answer and log.
    write_file(d / "proj/基本库/核心.vx", "库");
    ASSERT_EQ(::mkfifo((d / "proj/基本库/pipe.vx").c_str(), 0600), 0);
    write_file(d / "folder/a.txt", "a");
    ASSERT_EQ(::mkfifo((d / "folder/pipe").c_str(), 0600), 0);

    const std::string pipe_text = "not a regular file: a named pipe";
    struct Case {
        const char* name;
        std::function<std::string()> run;
        std::string expected;
    };
    // Two kinds of refusal appear here. What can be opened is turned down by its type, whereas a
    // socket, or a pipe without a reader opened for writing without blocking, already fails in
    // open() with ENXIO, error 6.
    const Case cases[] = {
        {"read of a pipe nobody writes to", [&] { return outcome(read_file_content(d / "pipe.vx")); },
         "读取文件失败: " + pipe_text},
        {"read of /dev/zero through a link", [&] { return outcome(read_file_content(d / "zero.vx")); },
         "读取文件失败: not a regular file: a character device"},
        {"read of /dev/urandom", [&] { return outcome(read_file_content(d / "random.txt")); },
         "读取文件失败: not a regular file: a character device"},
        {"read of a socket", [&] { return outcome(read_file_content(d / "socket")); },
         "读取文件失败: No such device or address (os error 6)"},
        {"write to a pipe nobody reads", [&] { return outcome(write_file_content(d / "pipe.vx", "x")); },
         "写入文件失败: No such device or address (os error 6)"},
        {"copy of a pipe", [&] { return outcome(copy_path(d / "pipe.vx", d / "copy.vx")); },
         "复制文件失败: " + pipe_text},
        {"copy of a folder holding a pipe", [&] { return outcome(copy_path(d / "folder", d / "folder2")); },
         "复制文件失败: " + pipe_text},
        {"project scan",
         [&] {
             // Captured inside the lambda because the scan runs in the child. The JSON and the log
             // travel back as one text, joined by "|".
             testing::internal::CaptureStderr();
             // An unreadable source does not fail the scan: it is logged and left out, and a.vx is
             // still answered. Nothing from 基本库 appears in the answer or the log.
             const std::string json = outcome(scan_vexorin_sources(d / "proj"));
             return json + "|" + testing::internal::GetCapturedStderr();
         },
         R"(ok: [{"relative_path":"a.vx","content":"a"}]|)"
         "读取 .vx 文件失败: " +
             (d / "proj/pipe.vx") + " (" + pipe_text + ")\n读取 .vx 文件失败: " + (d / "proj/zero.vx") +
             " (not a regular file: a character device)\n"},
        {"library scan",
         [&] {
             testing::internal::CaptureStderr();
             // Given the same folder, this scan stays within 基本库, so the pipe and the device link
             // beside a.vx are not mentioned.
             const std::string json = outcome(scan_stdlib_sources(d / "proj"));
             return json + "|" + testing::internal::GetCapturedStderr();
         },
         R"(ok: [{"relative_path":"基本库/核心.vx","content":"库"}]|)"
         "读取基本库 .vx 文件失败: " +
             (d / "proj/基本库/pipe.vx") + " (" + pipe_text + ")\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a child and a time limit of its own, so one blocked call does not keep
        // the others from running.
        std::string got = answered_in_time(c.run);
        // The scans log in listing order; compare the lines as a set.
        if (std::string_view(c.name).ends_with("scan")) {
            // Splits at the first "|", which the JSON here does not contain. The JSON must match
            // exactly; only the log lines after it are sorted.
            auto sorted_lines = [](std::string s) {
                const auto bar = s.find('|');
                std::vector<std::string> lines;
                std::stringstream in(s.substr(bar + 1));
                for (std::string l; std::getline(in, l);) lines.push_back(l);
                std::sort(lines.begin(), lines.end());
                return std::make_pair(s.substr(0, bar), lines);
            };
            EXPECT_EQ(sorted_lines(got), sorted_lines(c.expected));
        } else {
            EXPECT_EQ(got, c.expected);
        }
    }
    // A pipe that someone reads is still written into.
    vx::UniqueFd reader(::open((d / "pipe.vx").c_str(), O_RDONLY | O_NONBLOCK));
    // O_NONBLOCK lets the read end open although nobody writes yet. While it is held, the write
    // that failed with error 6 above succeeds, and the few bytes fit in the pipe's buffer without
    // being read.
    ASSERT_TRUE(reader);
    EXPECT_EQ(outcome(write_file_content(d / "pipe.vx", "through")), "ok");
}

TEST(UnusualEntries, FilesAboveTheBoundAreRefusedWithTheirSize) {
    TempDir d;
    // Sparse: two gigabytes that take no room on disk.
    auto sparse = [](const std::string& path, off_t size) {
        vx::UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644));
        ASSERT_TRUE(fd);
        ASSERT_EQ(::ftruncate(fd.get(), size), 0);
    };
    fs::create_directories(d / "proj");
    // The sizes lie around two bounds, 268435456 bytes for a single read and 16777216 for a
    // scanned source: 2 GiB is above both, 17 MiB only above the second, and 16 MiB exactly on it.
    // off_t is needed because 2 << 30 does not fit a 32-bit int.
    sparse(d / "proj/huge.vx", off_t{2} << 30);
    sparse(d / "proj/large.vx", off_t{17} << 20);
    sparse(d / "proj/at-bound.vx", off_t{16} << 20);
    write_file(d / "proj/a.vx", "a");

    // Run in a child with the time limit, so a call that set out to read the two gigabytes could
    // not hold up the run for long.
    EXPECT_EQ(answered_in_time([&] { return outcome(read_file_content(d / "proj/huge.vx")); }),
              "读取文件失败: file too large: 2147483648 bytes (at most 268435456)");
    // Below the read's bound a file is read whole (a sparse file reads as NUL bytes, which are UTF-8).
    const auto large = read_file_content(d / "proj/large.vx");
    ASSERT_TRUE(large.ok()) << large.error();
    // 17 MiB passes here although the scan below refuses the same file, as the two have separate
    // bounds.
    EXPECT_EQ(large->size(), std::size_t{17} << 20);

    // The scan runs in this process, so its messages are captured here and not in a child.
    testing::internal::CaptureStderr();
    const auto scanned = scan_vexorin_sources(d / "proj");
    const std::string log = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(scanned.ok()) << scanned.error();
    std::vector<std::string> paths;
    for (const auto& f : scanned.value()) paths.push_back(f.relative_path);
    std::sort(paths.begin(), paths.end());
    // at-bound.vx is listed, so the bound itself is still allowed. Both larger files are left out
    // without failing the scan.
    EXPECT_EQ(paths, (std::vector<std::string>{"a.vx", "at-bound.vx"}));
    EXPECT_NE(log.find("huge.vx (file too large: 2147483648 bytes (at most 16777216))"), std::string::npos) << log;
    EXPECT_NE(log.find("large.vx (file too large: 17825792 bytes (at most 16777216))"), std::string::npos) << log;
}

TEST(UnusualEntries, LinksOutOfTheProjectAreShownButNotWalked) {
    TempDir d;
    write_file(d / "proj/src/a.vx", "a");
    write_file(d / "outside/o.vx", "o");
    // This link leads to a folder that contains the project itself; following it would walk the
    // whole file system and come back here.
    fs::create_directory_symlink("/", d / "proj/root");
    fs::create_directory_symlink("/usr/share", d / "proj/share");
    fs::create_directory_symlink(d / "outside", d / "proj/out");
    fs::create_directory_symlink("src", d / "proj/inside");  // stays in the project: walked
    // An absolute target that still lies in the project. Where a link leads decides, not how its
    // target is written.
    fs::create_directory_symlink(d / "proj/src", d / "proj/基本库");

    // A link leading out keeps its entry but has no children. One that stays inside is walked, and
    // its children carry the link's name in their ids: "inside/a.vx", not "src/a.vx".
    EXPECT_EQ(outcome(read_directory(d / "proj")),
              R"(ok: [{"id":"inside","label":"inside","children":[{"id":"inside/a.vx","label":"a.vx"}]},)"
              R"({"id":"out","label":"out","children":[]},{"id":"root","label":"root","children":[]},)"
              R"({"id":"share","label":"share","children":[]},)"
              R"({"id":"src","label":"src","children":[{"id":"src/a.vx","label":"a.vx"}]},)"
              R"({"id":"基本库","label":"基本库","children":[{"id":"基本库/a.vx","label":"a.vx"}]}])");
    const auto scanned = scan_vexorin_sources(d / "proj");
    ASSERT_TRUE(scanned.ok()) << scanned.error();
    std::vector<std::string> paths;
    for (const auto& f : scanned.value()) paths.push_back(f.relative_path);
    std::sort(paths.begin(), paths.end());
    // The same file is answered once for each way to it. The way through 基本库 is missing, as it
    // belongs to the library scan.
    EXPECT_EQ(paths, (std::vector<std::string>{"inside/a.vx", "src/a.vx"}));
    EXPECT_EQ(outcome(scan_stdlib_sources(d / "proj")), R"(ok: [{"relative_path":"基本库/a.vx","content":"a"}])");

    // The library folder itself may lead out of the project: it is the project's, so it is read.
    fs::remove(d / "proj/基本库");
    fs::create_directory_symlink(d / "outside", d / "proj/基本库");
    EXPECT_EQ(outcome(scan_stdlib_sources(d / "proj")), R"(ok: [{"relative_path":"基本库/o.vx","content":"o"}])");
}

TEST(UnusualEntries, FoldersThatVanishDuringAWalkAreLeftOut) {
    TempDir d;
    write_file(d / "proj/src/a.vx", "a");
    // A build loop: temporary folders with sources in them come and go while the tree and the scans walk.
    std::atomic<bool> stop = false;
    std::thread builder([&] {
        // Four names are used in turn (i % 4), so a folder may vanish and return under the same
        // name during a single walk.
        for (int i = 0; !stop; ++i) {
            const std::string tmp = d / ("proj/build-" + std::to_string(i % 4));
            // The error_code forms are used because an exception leaving the thread would end the
            // whole test program; failures in the loop are ignored.
            std::error_code ec;
            fs::create_directories(tmp + "/deep/er", ec);
            std::ofstream(tmp + "/deep/er/gen.vx") << "g";
            fs::remove_all(tmp, ec);
        }
    });
    int failures = 0;
    std::string first_failure;
    // Whether a folder vanishes in the middle of a walk is a matter of timing; many rounds make it
    // likely to happen.
    for (int walk = 0; walk < 300; ++walk) {
        const auto tree = read_directory(d / "proj");
        // Sources that vanish between listing and reading may be logged; that is allowed here, so
        // the text is captured and dropped.
        testing::internal::CaptureStderr();
        const auto scan = scan_vexorin_sources(d / "proj");
        testing::internal::GetCapturedStderr();
        // Failures are counted, and the first text is kept to explain the check at the end.
        for (const std::string& e : {tree.ok() ? "" : tree.error(), scan.ok() ? "" : scan.error()}) {
            if (e.empty()) continue;
            if (failures++ == 0) first_failure = e;
        }
        // src is not touched by the builder, so a successful walk has at least that entry.
        ASSERT_TRUE(!tree.ok() || !tree->empty());
    }
    // Has to come before join(), which would otherwise wait for good. The thread uses `stop` and
    // `d` by reference and must end before they do.
    stop = true;
    builder.join();
    EXPECT_EQ(failures, 0) << first_failure;
}

}  // namespace
