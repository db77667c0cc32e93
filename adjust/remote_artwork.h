// The remote panel's artwork, painted at run time, so that no picture files
// need to ship with the program.
#pragma once

#include <QColor>
#include <QFont>
#include <QPixmap>

#include <cstdint>

namespace adjust {

struct remote_button;

// A colour given as 0xRRGGBB, as the panel's colours are written.
QColor remote_rgb(std::uint32_t value);
// The panel's Japanese font at a size in pixels.
QFont remote_panel_font(int pixels);

// The remote's body (225 x 579) and the picture of one key at its size in pixels.
QPixmap remote_body_picture();
QPixmap remote_key_picture(const remote_button& button);

}  // namespace adjust
