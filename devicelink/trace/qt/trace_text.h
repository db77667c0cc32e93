// Why the trace reader refused a file, in the language the program speaks.
#pragma once

#include <string>

#include "devicelink/trace/trace_file.h"

namespace devicelink::trace {

std::string translated_problem(const read_problem& problem);

}  // namespace devicelink::trace
