#pragma once
// Runs the command-line compiler (build/voxc) as a program, for the tests that build projects on disk,
// and other programs (compilers of the generated code) the same way.
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "test_paths.h"

namespace voxc {

// The files of a project to build: (path in the project, text).
using Files = std::vector<std::pair<std::string, std::string>>;

// A file a build wrote, or a text that names the missing file.
inline std::string readText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return "<missing " + path.string() + ">";
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

struct DriverRun {
    int status;
    std::string output;  // both streams
};

inline std::string quoted(const std::string& text) {
    std::string out = "'";
    for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// Runs a shell command line, both streams read as one.
inline DriverRun runCommand(std::string command) {
    command += " 2>&1";
    DriverRun run{-1, {}};
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return run;
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) run.output.append(buffer, n);
    int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

inline DriverRun runDriver(const std::vector<std::string>& args) {
    std::string command = quoted(VOXC_DRIVER);
    for (const auto& arg : args) command += " " + quoted(arg);
    return runCommand(command);
}

}  // namespace voxc
