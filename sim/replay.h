// zova3-sim --replay: a unit that is the one a trace was recorded from. It
// greets with the recorded identity and answers each output report that
// equals the next recorded one with the recorded input reports, after the
// recorded delays; the first report that differs ends the replay.
#pragma once

#include <atomic>
#include <cstdio>

#include "devicelink/trace/trace_file.h"

namespace sim {

struct replay_outcome {
    std::size_t replayed = 0;  // exchanges answered
    std::size_t total = 0;     // exchanges in the trace
    bool differed = false;     // a report differed from the recorded one
    bool complete() const { return !differed && replayed == total; }
};

// Serves the trace on listen_fd until it is consumed and the program has hung
// up, a report differs, or stop becomes true. The difference goes to err, the
// closing summary to out.
replay_outcome replay(const devicelink::trace::file& f, int listen_fd, bool fast, const std::atomic<bool>& stop,
                      std::FILE* out, std::FILE* err);

}  // namespace sim
