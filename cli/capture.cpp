// zova3 capture: the capture window's FPGA check and read-out, saved to the
// file named on the command line.
#include "capture/capture.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QJsonObject>
#include <QSaveFile>

#include "capture/bmp.h"
#include "cli/arguments.h"
#include "cli/common.h"
#include "cli/interrupts.h"
#include "cli/progress.h"
#include "devicelink/link.h"
#include "files/qt/input_file.h"

namespace cli {

namespace {

// The format a picture file's name asks for: its extension, in lower case;
// a name without one is a BMP, the capture window's own format.
QByteArray format_of(const QString& path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    return suffix.isEmpty() ? QByteArray("bmp") : suffix.toLatin1();
}

bool can_write(const QByteArray& format)
{
    return format == "bmp" || QImageWriter::supportedImageFormats().contains(format);
}

// The store in a format of Qt's image writer, written beside the final place
// and renamed into it.
bool write_image(const QString& path, const QByteArray& format)
{
    const QImage image(capture::pixel_store.data(), capture::store_width, capture::store_height,
                       static_cast<qsizetype>(capture::store_width) * 3, QImage::Format_BGR888);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return false;
    }
    QImageWriter writer(&file, format);
    if (!writer.write(image)) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

// Whether a picture can be saved at r.file in the format its name asks for;
// when not, says why. Asked before the unit is touched.
bool can_save(const request& r, const console& c, const QByteArray& format)
{
    if (!can_write(format)) {
        QStringList known{"bmp"};
        for (const QByteArray& f : QImageWriter::supportedImageFormats()) {
            if (f != "bmp") {
                known << QString::fromLatin1(f);
            }
        }
        fail(c, QCoreApplication::translate("zova3",
                                            "%1: cannot write .%2 pictures; the extension names the "
                                            "format: %3")
                    .arg(r.file, QString::fromLatin1(format), known.join(", ")));
        return false;
    }
    return writable(c, r.file);
}

// The capture window's check when it opens; exit_ok when the unit can capture.
int ready_to_capture(const console& c)
{
    const devicelink::loss_watch watch;
    const bool ready = capture::capture_ready();
    if (watch.lost()) {
        return lost(c);
    }
    if (!ready) {
        fail(c, QCoreApplication::translate("zova3",
                                            "the ZOVA-3 cannot capture: set its FPGA SELECT to B2, then restart it"));
        return exit_failed;
    }
    return exit_ok;
}

// The frame read into the pixel store, with a progress bar that Ctrl-C stops.
capture::capture_end read_frame(const request& r, const console& c)
{
    // A freshly opened window takes the picture as live and gives the unit a
    // live picture back after the read-out; --freeze-only keeps it frozen.
    capture::freeze_state = r.has("--freeze-only") ? 1 : 0;
    progress bar(c.progress_out(), c.terminal);
    capture::capture_hooks hooks;
    hooks.accepted = [&] {
        say(c, QCoreApplication::translate("zova3", "picture %1 x %2, 24-bit RGB")
                   .arg(capture::picture_width)
                   .arg(capture::picture_height));
        bar.start(QCoreApplication::translate("zova3", "capture"));
    };
    hooks.line_done = [&](std::int32_t y) {
        bar.update(static_cast<std::uint64_t>(y) + 1, static_cast<std::uint64_t>(capture::picture_height));
        return !interrupt_guard::interrupted();
    };
    capture::capture_end end;
    {
        const interrupt_guard guard(interrupt_guard::kind::read_out);
        end = capture::read_out(hooks);
    }
    bar.finish();
    return end;
}

// Reports a read-out that did not reach its end; exit_ok when it did.
int read_out_status(const request& r, const console& c, capture::capture_end end)
{
    switch (end) {
    case capture::capture_end::complete:
        return exit_ok;
    case capture::capture_end::stopped:
        fail(c, QCoreApplication::translate("zova3", "capture interrupted; %1 not written").arg(r.file));
        return exit_failed;
    case capture::capture_end::lost_unit:
        return lost(c);
    case capture::capture_end::no_answer:
        fail(c, QCoreApplication::translate("zova3", "the ZOVA-3 stopped answering during the read-out; %1 not written")
                    .arg(r.file));
        return exit_failed;
    case capture::capture_end::rejected:
        fail(c, QCoreApplication::translate("zova3", "no input picture, or one whose size cannot be captured"));
        return exit_failed;
    }
    return exit_failed;
}

// The picture into r.file.
int save(const request& r, const console& c, const QByteArray& format)
{
    // BMP through the capture window's own writer, byte for byte as it saves.
    const bool written = format == "bmp" ? capture::write_bmp(files::encode_path(r.file), capture::pixel_store,
                                                              capture::store_width, capture::store_height)
                                         : write_image(r.file, format);
    if (!written) {
        fail(c, QCoreApplication::translate("zova3", "%1: cannot be written").arg(r.file));
        return exit_failed;
    }
    say(c, QCoreApplication::translate("zova3", "picture saved to %1").arg(r.file));
    if (r.json) {
        report(c, QJsonObject{
                      {"file", r.file},
                      {"format", QString::fromLatin1(format)},
                      {"width", capture::picture_width},
                      {"height", capture::picture_height},
                  });
    }
    return exit_ok;
}

int run_capture(const request& r, const console& c)
{
    const QByteArray format = format_of(r.file);
    if (!can_save(r, c, format)) {
        return exit_failed;
    }
    if (const int status = unit_present(c); status != exit_ok) {
        return status;
    }
    if (const int status = ready_to_capture(c); status != exit_ok) {
        return status;
    }
    if (const int status = read_out_status(r, c, read_frame(r, c)); status != exit_ok) {
        return status;
    }
    return save(r, c, format);
}

std::optional<QString> parse_capture(const words& w, request& r)
{
    if (!w.positional.isEmpty()) {
        return usage_error(r);
    }
    if (!w.output_given || w.output.isEmpty()) {
        return QCoreApplication::translate("zova3", "capture needs -o FILE");
    }
    r.file = w.output;
    return std::nullopt;
}

constexpr std::string_view flags[] = {"--freeze-only", "--json"};
constexpr usage_line usage[] = {
    {"capture -o FILE [--freeze-only] [--json]", QT_TRANSLATE_NOOP("zova3",
                                                                   "read one frame out of the unit into FILE, in the\n"
                                                                   "format its extension names (.bmp: 24-bit BMP,\n"
                                                                   ".png, .jpg, ...); the picture is live again\n"
                                                                   "afterwards, or stays frozen with --freeze-only")}};

}  // namespace

command_row capture_command()
{
    return {
        .name = "capture", .flags = flags, .output = true, .usage = usage, .parse = parse_capture, .run = run_capture};
}

}  // namespace cli
