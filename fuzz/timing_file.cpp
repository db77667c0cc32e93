// The timing-file reader on any file, and the table taking what it accepts.
#include <cstdlib>

#include "fuzz/scratch_file.h"
#include "timing/timing.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const adjust::timing_file file = adjust::read_timing_file(fuzzing::scratch_file(data, size, "timing.dat"));
    (void)adjust::describe(file);
    if (file.problem != adjust::timing_file_problem::none) {
        return 0;
    }
    if (file.bytes.size() != static_cast<qsizetype>(adjust::timing_file_loaded_bytes)) {
        std::abort();
    }
    adjust::take_timing_file(file);
    for (const adjust::timing_parameter& p : adjust::timing_parameters) {
        // An accepted file holds nothing a control cannot show.
        if (adjust::timing_value(p) > adjust::timing_maximum(p)) {
            std::abort();
        }
    }
    return 0;
}
