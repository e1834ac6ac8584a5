#include "util/trace.h"

#include <cstdio>

namespace voxc {
namespace {

// Flushed at once, so the two streams keep their order where both go to one place.
void write(std::FILE* stream, std::string_view text, bool lineBreak) {
    std::fwrite(text.data(), 1, text.size(), stream);
    if (lineBreak) std::fputc('\n', stream);
    std::fflush(stream);
}

}  // namespace

void traceLine(std::string_view text) { write(stdout, text, true); }

void errorLine(std::string_view text) { write(stderr, text, true); }

void TraceLines::add(std::string_view text) {
    text_ += text;
    text_ += '\n';
}

TraceLines::~TraceLines() {
    if (!text_.empty()) write(stdout, text_, false);
}

}  // namespace voxc
