#pragma once
// Trace lines on the module's standard output (and error lines on its standard error); they are
// written whatever the log level says.
#include <string>
#include <string_view>

namespace voxc {

void traceLine(std::string_view text);
// A line on the module's standard error stream.
void errorLine(std::string_view text);

// Trace lines gathered and written together when it goes out of scope: a step that logs a line
// per item then costs one write instead of one per line.
class TraceLines {
public:
    TraceLines() = default;
    TraceLines(const TraceLines&) = delete;
    TraceLines& operator=(const TraceLines&) = delete;
    ~TraceLines();
    void add(std::string_view text);

private:
    std::string text_;
};

}  // namespace voxc
