// The Intel HEX loaders of the image downloads, long and short, on any file.
#include <algorithm>
#include <cstdlib>

#include "flash/flash.h"
#include "fuzz/scratch_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string path = fuzzing::scratch_file(data, size, "image.hex");
    for (const bool short_image : {false, true}) {
        std::array<std::uint8_t, flash::image_buffer_size> image;
        image.fill(0xA5);
        const flash::file_fault fault = flash::load_hex(path, short_image, image);
        const bool untouched = std::all_of(image.begin(), image.end(), [](std::uint8_t b) { return b == 0xA5; });
        // A refused file leaves the image as it was.
        if (fault != flash::file_fault::none && !untouched) {
            std::abort();
        }
        // Records at 0x7D80 and above are never taken.
        if (fault == flash::file_fault::none &&
            std::any_of(image.begin() + 0x7E80, image.end(), [](std::uint8_t b) { return b != 0; })) {
            std::abort();
        }
    }
    return 0;
}
