#include "util/trace.h"

#include <cstdio>

namespace voxc {

void traceLine(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

}  // namespace voxc
