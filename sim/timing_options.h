// zova3-sim's options for the unit's timing area.
#pragma once

class QCommandLineParser;
class QString;

namespace sim {

struct unit;

void add_timing_options(QCommandLineParser& parser);
bool apply_timing_options(const QCommandLineParser& parser, unit& u, QString& error);

}  // namespace sim
