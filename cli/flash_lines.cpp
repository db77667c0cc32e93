/*
 * Shows a flash download on the console as a flash::reporter. stage starts a progress bar named
 * after the file and ends it at download_end, and progress moves it. finished ends the bar, keeps
 * the outcome in last, and prints a success line or the failure with its cause. path_ is set from
 * each stage call, or from about_to_write before a download.
 */
#include "cli/flash_lines.h"

#include <QCoreApplication>
#include <QFileInfo>

#include "cli/common.h"
#include "devicelink/tick_clock.h"
#include "files/qt/input_file.h"
#include "flash/qt/verification.h"

namespace cli {

// The files library's cause text is translated in the "input files" context.
QString describe(files::file_fault cause)
{
    return QCoreApplication::translate("input files", files::describe(cause));
}

flash_lines::flash_lines(const console& c) : console_(c), bar_(c.progress_out(), c.terminal) {}

void flash_lines::stage(flash::stage reached, const std::string& path)
{
    // The path is decoded on every stage call, so messages name the file of the stage reported
    // last.
    path_ = files::decode_path(path);
    if (reached == flash::stage::downloading) {
        bar_.start(QFileInfo(path_).fileName());
        // An empty bar is drawn straight away, before the first progress call arrives.
        bar_.update(0, 1);
    } else if (reached == flash::stage::download_end) {
        bar_.update(1, 1);
        bar_.finish();
    }
}

void flash_lines::progress(std::uint32_t n, std::uint32_t length)
{
    bar_.update(n, length);
}

void flash_lines::pump()
{
    // The windows repaint here; a console program has only its timers to run.
    devicelink::pump_events();
}

void flash_lines::finished(const flash::outcome& result)
{
    // This ends the bar when a download stopped before download_end.
    bar_.finish();
    last = result;
    const QString name = path_;
    // The switch has no default, so an outcome kind not listed here prints nothing.
    switch (result.kind) {
    case flash::failure::none:
        // Success names only the file name; the failure lines below give the full path.
        say(console_, QString("%1: %2").arg(QFileInfo(name).fileName(), flash::verification_line(result)));
        return;
    case flash::failure::mismatch:
        fail(console_, QString("%1: %2").arg(name, flash::verification_line(result)));
        return;
    case flash::failure::file:
        fail(console_, QString("%1: %2").arg(name, cli::describe(result.cause)));
        return;
    case flash::failure::lost_unit:
        fail(console_, QCoreApplication::translate("zova3", "the connection to the ZOVA-3 was lost"));
        return;
    case flash::failure::not_ready:
        fail(console_,
             QCoreApplication::translate("zova3", "%1: the ZOVA-3 never reported its check sum ready").arg(name));
        return;
    }
}

void flash_lines::line(const QString& text)
{
    bar_.line(text);
}

}  // namespace cli
