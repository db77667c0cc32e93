// zova3-sim's options for the unit's flash memory: the file it lives in between
// runs and its fault switches.
#pragma once

class QCommandLineParser;
class QString;

namespace sim {

struct unit;

void add_flash_options(QCommandLineParser& parser);
bool apply_flash_options(const QCommandLineParser& parser, unit& u, QString& error);
// Work to do when zova3-sim ends (saving the flash, when asked to).
void finish_flash(unit& u);

}  // namespace sim
