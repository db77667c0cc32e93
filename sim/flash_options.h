// zova3-sim's options for the unit's flash memory: the file it lives in between
// runs (read and written here, with Qt's files) and its fault switches.
#pragma once

#include <string>

class QCommandLineParser;
class QString;

namespace sim {

struct unit;

void add_flash_options(QCommandLineParser& parser);
bool apply_flash_options(const QCommandLineParser& parser, unit& u, QString& error);
// Work to do when zova3-sim ends (saving the flash, when asked to).
void finish_flash(unit& u);

// Reads a flash image saved by save_flash: bytes from address 0 on, the rest erased.
bool load_flash(unit& u, const std::string& path, QString& error);
// Writes the flash from address 0 up to its last programmed byte.
bool save_flash(const unit& u, const std::string& path);

}  // namespace sim
