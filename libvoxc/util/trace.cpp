#include "util/trace.h"

#include <cstdio>

namespace voxc {

void traceLine(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

void errorLine(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fputc('\n', stderr);
  std::fflush(stderr);
}

void TraceLines::add(std::string_view text) {
  text_ += text;
  text_ += '\n';
}

TraceLines::~TraceLines() {
  if (text_.empty()) return;
  std::fwrite(text_.data(), 1, text_.size(), stdout);
  std::fflush(stdout);
}

}  // namespace voxc
