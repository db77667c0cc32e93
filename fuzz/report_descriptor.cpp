// The report-descriptor parser on any descriptor.
#include "devicelink/transport/report_descriptor.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    (void)devicelink::parse_report_descriptor({data, size});
    return 0;
}
