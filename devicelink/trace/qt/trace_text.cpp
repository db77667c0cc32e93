/*
 * Explains a trace read problem in the program's language, using the "trace" translation context.
 */
#include "devicelink/trace/qt/trace_text.h"

#include <QCoreApplication>

namespace devicelink::trace {

std::string translated_problem(const read_problem& problem)
{
    return problem_text(problem,
                        [](const char* text) { return QCoreApplication::translate("trace", text).toStdString(); });
}

}  // namespace devicelink::trace
