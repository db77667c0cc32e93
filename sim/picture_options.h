// zova3-sim's options for the unit's picture source: its size, an image file
// read with Qt's image readers, the FPGA configuration and the signal.
#pragma once

class QCommandLineParser;
class QString;

namespace sim {

struct unit;
struct picture_state;

// Replaces the picture with an image file (any format Qt reads); sets h and
// v from its size. False, with the reason in error, when it cannot be used.
bool load_picture_file(picture_state& p, const QString& path, QString& error);

void add_picture_options(QCommandLineParser& parser);
bool apply_picture_options(const QCommandLineParser& parser, unit& u, QString& error);

}  // namespace sim
