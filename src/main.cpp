// Until the window host is in place the executable only proves that the command layer links.
#include <cstdio>

#include "command.h"

int main() {
    std::printf("%zu commands\n", vx::command_table().size());
    return 0;
}
