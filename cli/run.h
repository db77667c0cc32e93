// zova3's commands, each run to its end on the calling thread; waits pump the
// event loop as the windows' do.
#pragma once

#include <cstdio>

#include "cli/arguments.h"

namespace cli {

enum exit_code : int {
    exit_ok = 0,
    exit_failed = 1,  // verification, refused file, unit lost
    exit_usage = 2,
    exit_no_unit = 3,        // none found, or the one found does not answer
    exit_in_use = 4,         // another program of ours is using the unit; nothing was sent
    exit_interrupted = 130,  // an update stopped by a second Ctrl-C, as a shell counts SIGINT
};

struct console {
    std::FILE* out = stdout;
    std::FILE* err = stderr;
    bool terminal = false;  // out is a terminal: progress as one rewritten line
    // Only errors, and the JSON document when one was asked for: say() and
    // the progress lines are dropped.
    bool quiet = false;

    // Where progress goes: nowhere when quiet.
    std::FILE* progress_out() const { return quiet ? nullptr : out; }
};

int run(const request& r, console& c);

}  // namespace cli
