// Running a program with an argument vector (never through a shell) and collecting both output streams.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "lib/result.h"

namespace vx::git {

struct ProcessOutput {
    int exit_code = -1;  // -1 when the program ended by a signal
    std::string out;
    std::string err;
};

struct ProcessRequest {
    std::vector<std::string> argv;  // argv[0] is looked up on PATH
    std::string cwd;
    std::vector<std::pair<std::string, std::string>> env;  // set on top of this process's environment
};

// Starts the program without a controlling terminal and with standard input at /dev/null, reads both
// streams together until they close (so neither can fill up and block the program) and waits for it.
// Fails only when the program cannot be started, with the system's error text.
Result<ProcessOutput> run_process(const ProcessRequest& request);

}  // namespace vx::git
