// zova3 capture: the capture window's FPGA check and read-out, saved to the
// file named on the command line.
#include <QImage>
#include <QImageWriter>
#include <QSaveFile>

#include "capture/bmp.h"
#include "capture/capture.h"
#include "cli/common.h"
#include "cli/interrupts.h"
#include "cli/progress.h"
#include "devicelink/link.h"

namespace cli {

namespace {

bool png_name(const QString& path)
{
    return path.endsWith(".png", Qt::CaseInsensitive);
}

// The store as PNG, written beside the final place and renamed into it.
bool write_png(const QString& path)
{
    const QImage image(adjust::pixel_store.data(), adjust::store_width, adjust::store_height,
                       static_cast<qsizetype>(adjust::store_width) * 3, QImage::Format_BGR888);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return false;
    }
    QImageWriter writer(&file, "png");
    if (!writer.write(image)) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

}  // namespace

int run_capture(const request& r, const console& c)
{
    if (!writable(c, r.file)) {
        return exit_failed;
    }
    if (const int status = unit_present(c); status != exit_ok) {
        return status;
    }
    const devicelink::loss_watch watch;
    // The capture window's check when it opens.
    const bool ready = adjust::capture_ready();
    if (watch.lost()) {
        return lost(c);
    }
    if (!ready) {
        fail(c, "the ZOVA-3 cannot capture: set its FPGA SELECT to B2, then restart it");
        return exit_failed;
    }

    // A freshly opened window takes the picture as live and gives the unit a
    // live picture back after the read-out; --freeze-only keeps it frozen.
    adjust::freeze_state = r.freeze_only ? 1 : 0;
    progress bar(c.out, c.terminal);
    adjust::capture_hooks hooks;
    hooks.accepted = [&] {
        say(c, QString("picture %1 x %2, 24-bit RGB").arg(adjust::picture_width).arg(adjust::picture_height));
        bar.start("capture");
    };
    hooks.line_done = [&](std::int32_t y) {
        bar.update(static_cast<std::uint64_t>(y) + 1, static_cast<std::uint64_t>(adjust::picture_height));
        return !interrupt_guard::interrupted();
    };
    adjust::capture_end end;
    {
        const interrupt_guard guard(interrupt_guard::kind::read_out);
        end = adjust::read_out(hooks);
    }
    bar.finish();

    switch (end) {
    case adjust::capture_end::complete:
        break;
    case adjust::capture_end::stopped:
        fail(c, QString("capture interrupted; %1 not written").arg(r.file));
        return exit_failed;
    case adjust::capture_end::lost_unit:
        return lost(c);
    case adjust::capture_end::no_answer:
        fail(c, QString("the ZOVA-3 stopped answering during the read-out; %1 not written").arg(r.file));
        return exit_failed;
    case adjust::capture_end::rejected:
        fail(c, "no input picture, or one whose size cannot be captured");
        return exit_failed;
    }

    const bool written = png_name(r.file)
                             ? write_png(r.file)
                             : adjust::write_bmp(r.file, adjust::pixel_store, adjust::store_width, adjust::store_height);
    if (!written) {
        fail(c, QString("%1: cannot be written").arg(r.file));
        return exit_failed;
    }
    say(c, QString("picture saved to %1").arg(r.file));
    return exit_ok;
}

}  // namespace cli
