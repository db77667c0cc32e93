/*
 * Turns the command line into the unit's picture_state. add_picture_options registers the options.
 * apply_picture_options first rejects --picture-size combined with --picture, then applies the
 * size, the file, the fpga value and the signal, in that order. load_picture_file converts the
 * image to packed RGB rows and derives h and v from its size. That way picture_pixel's size check
 * accepts the file until h or v change.
 */
#include "sim/picture_options.h"

#include <QCommandLineParser>
#include <QFile>
#include <QImage>
#include <QRegularExpression>

#include <algorithm>

#include "files/qt/input_file.h"
#include "sim/options.h"
#include "sim/picture.h"
#include "sim/unit.h"

namespace sim {

bool load_picture_file(picture_state& p, const QString& path, QString& error)
{
    QFile file;
    // A path that open_regular_file refuses is reported with its described reason, before any
    // image decoding is tried.
    if (const files::file_fault failure = files::open_regular_file(file, path); failure != files::file_fault::none) {
        error = QString("cannot read a picture from %1: %2").arg(path, files::describe(failure));
        return false;
    }
    QImage image;
    if (!image.load(&file, nullptr)) {
        error = QString("cannot read a picture from %1").arg(path);
        return false;
    }
    // These bounds keep width - 7 and height - 10 inside 16 bits: a 640 × 480 image gives h = 633
    // and v = 470.
    if (image.width() < 7 || image.width() > 0xFFFF + 7 || image.height() < 10 || image.height() > 0xFFFF + 10) {
        error = QString("picture %1 is %2 x %3; it needs 7 to 65542 pixels by 10 to 65545 lines")
                    .arg(path)
                    .arg(image.width())
                    .arg(image.height());
        return false;
    }
    // RGB888 has three bytes per pixel, red, green and blue, which is the layout picture_pixel
    // indexes.
    const QImage rgb888 = image.convertToFormat(QImage::Format_RGB888);
    const auto row_bytes = static_cast<std::size_t>(rgb888.width()) * 3;
    std::vector<std::uint8_t> pixels(row_bytes * rgb888.height());
    for (int y = 0; y < rgb888.height(); ++y) {
        // Rows are copied one by one because QImage aligns each scan line to 4 bytes, so a line
        // can carry padding beyond width × 3.
        std::copy_n(rgb888.constScanLine(y), row_bytes, pixels.begin() + static_cast<std::ptrdiff_t>(row_bytes * y));
    }
    // The state is changed only after every check has passed, so a failed load leaves the earlier
    // picture and counts in place.
    p.file_pixels = std::move(pixels);
    p.h = static_cast<std::uint16_t>(rgb888.width() - 7);
    p.v = static_cast<std::uint16_t>(rgb888.height() - 10);
    return true;
}

void add_picture_options(QCommandLineParser& parser)
{
    parser.addOptions({
        {"picture-size",
         "Counts the unit reports for its built-in test pattern, H x V; the picture is H+7 pixels by V+10 lines "
         "(default 633x470: 640 x 480).",
         "HxV"},
        {"picture", "Serve this image file instead of the test pattern; its size sets H and V.", "file"},
        {"fpga", "FPGA configuration reported (default 2, the one that allows capture).", "n"},
        {"no-signal", "Report no input signal."},
    });
}

bool apply_picture_options(const QCommandLineParser& parser, unit& u, QString& error)
{
    picture_state& p = u.picture;
    if (parser.isSet("picture-size") && parser.isSet("picture")) {
        error = "--picture-size and --picture exclude each other: a picture file brings its own size";
        return false;
    }
    if (parser.isSet("picture-size")) {
        static const QRegularExpression size_pattern("^(\\d{1,5})x(\\d{1,5})$");
        const QString text = parser.value("picture-size");
        const QRegularExpressionMatch m = size_pattern.match(text);
        // No match yields 0x10000, which the range check below rejects. The regex allows five
        // digits, so a value such as 99999 also fails there.
        const uint h = m.hasMatch() ? m.captured(1).toUInt() : 0x10000;
        const uint v = m.hasMatch() ? m.captured(2).toUInt() : 0x10000;
        if (h > 0xFFFF || v > 0xFFFF) {
            error = QString("bad value for --picture-size: %1 (expected HxV, each 0 to 65535)").arg(text);
            return false;
        }
        p.h = static_cast<std::uint16_t>(h);
        p.v = static_cast<std::uint16_t>(v);
    }
    if (parser.isSet("picture") && !load_picture_file(p, parser.value("picture"), error)) {
        return false;
    }
    if (parser.isSet("fpga")) {
        std::uint32_t n = 0;
        // The value is read with 0xFF as its upper limit, and the cast relies on that bound.
        if (!option_number(parser, "fpga", 0xFF, n, error)) {
            return false;
        }
        p.fpga = static_cast<std::uint8_t>(n);
    }
    // Every apply sets the signal: it is true unless --no-signal is given.
    p.signal = !parser.isSet("no-signal");
    return true;
}

}  // namespace sim
