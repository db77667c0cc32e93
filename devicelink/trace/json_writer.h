// JSON strings as the programs write them: the trace's lines and the page's
// tables both go through this one writer.
#pragma once

#include <string>
#include <string_view>

namespace devicelink::trace {

// s as a JSON string, its quotes included, appended to out: the quote, the
// backslash and the control characters escaped (\b \f \n \r \t, the others as
// \u00XX), well-formed UTF-8 as it is, each byte of a malformed sequence as
// U+FFFD, so that what is written is always JSON a strict reader takes.
void append_json_string(std::string& out, std::string_view s);

}  // namespace devicelink::trace
