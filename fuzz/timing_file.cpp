// The timing-file reader on any file, and the table taking what it accepts.
#include <cstdlib>

#include "fuzz/scratch_file.h"
#include "timing/timing.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const timing::timing_file file = timing::read_timing_file(fuzzing::scratch_file(data, size, "timing.dat"));
    (void)timing::describe(file);
    if (file.problem != timing::timing_file_problem::none) {
        return 0;
    }
    if (file.bytes.size() != timing::timing_file_loaded_bytes) {
        std::abort();
    }
    timing::take_timing_file(file);
    for (const timing::timing_parameter& p : timing::timing_parameters) {
        // An accepted file holds nothing a control cannot show.
        if (timing::timing_value(p) > timing::timing_maximum(p)) {
            std::abort();
        }
    }
    return 0;
}
