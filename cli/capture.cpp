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
#include "cli/common.h"
#include "cli/interrupts.h"
#include "cli/progress.h"
#include "devicelink/link.h"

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

}  // namespace

int run_capture(const request& r, const console& c)
{
    // What cannot be saved is refused before the unit is touched.
    const QByteArray format = format_of(r.file);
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
        return exit_failed;
    }
    if (!writable(c, r.file)) {
        return exit_failed;
    }
    if (const int status = unit_present(c); status != exit_ok) {
        return status;
    }
    const devicelink::loss_watch watch;
    // The capture window's check when it opens.
    const bool ready = capture::capture_ready();
    if (watch.lost()) {
        return lost(c);
    }
    if (!ready) {
        fail(c, QCoreApplication::translate("zova3",
                                            "the ZOVA-3 cannot capture: set its FPGA SELECT to B2, then restart it"));
        return exit_failed;
    }

    // A freshly opened window takes the picture as live and gives the unit a
    // live picture back after the read-out; --freeze-only keeps it frozen.
    capture::freeze_state = r.freeze_only ? 1 : 0;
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

    switch (end) {
    case capture::capture_end::complete:
        break;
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

    // BMP through the capture window's own writer, byte for byte as it saves.
    const bool written =
        format == "bmp" ? capture::write_bmp(r.file, capture::pixel_store, capture::store_width, capture::store_height)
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

}  // namespace cli
