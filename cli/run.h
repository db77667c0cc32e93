// zova3's commands, each run to its end on the calling thread; waits pump the
// event loop as the windows' do.
#pragma once

#include <cstdio>

#include "cli/arguments.h"

namespace cli {

enum exit_code : int {
    exit_ok = 0,
    exit_failed = 1,    // verification, refused file, unit lost
    exit_usage = 2,
    exit_no_unit = 3,   // none found, or the one found does not answer
    exit_in_use = 4,    // another program of ours is using the unit; nothing was sent
};

struct console {
    std::FILE* out = stdout;
    std::FILE* err = stderr;
    bool terminal = false;  // out is a terminal: progress as one rewritten line
};

int run(const request& r, console& c);

}  // namespace cli
