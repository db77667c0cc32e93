/*
 * Turns the steps of a flash job into what its window shows: stage and frame texts in a status
 * box, a verification line in a result box, and a bar's width. The flash_texts choice decides
 * which wording is used. For adjust, the download line has no path, frames show their byte count,
 * and the sum line uses the chack spelling. A screen reader is told about the bar only when its
 * whole percent changes.
 */
#include "desktop/flash_screen.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QWidget>

#include "desktop/accessibility.h"
#include "desktop/twips.h"
#include "desktop/unit_texts.h"
#include "files/qt/input_file.h"

namespace desktop {

namespace {

// Width of the progress bar's frame, in the units the bar's width is set in (twips).
constexpr int progress_scale = 5000;

}  // namespace

QString open_error_text()
{
    return QCoreApplication::translate("flash", "ファイル オープン　エラー");
}

QString hex(std::uint32_t v)
{
    return QString::number(v, 16).toUpper();
}

QString hex4(std::uint32_t v)
{
    // Pads with zeros, then keeps the last four digits: 0xAB gives "000000AB", then "00AB";
    // 0x12345 gives "2345".
    return (QStringLiteral("000000") + hex(v)).right(4);
}

QString result_text(const flash::outcome& r, flash_texts texts)
{
    // A lost unit gets its own text in place of any verification line.
    if (r.kind == flash::failure::lost_unit) {
        return lost_unit_text();
    }
    return flash::verification_line(
        r, texts == flash_texts::adjust ? flash::sum_spelling::chack : flash::sum_spelling::check);
}

flash_screen::flash_screen(QLineEdit* status_box, QLineEdit* result_box, QWidget* progress_bar, flash_texts which)
    : status(status_box), result(result_box), bar(progress_bar), texts(which)
{
}

void flash_screen::stage(flash::stage reached, const std::string& path)
{
    switch (reached) {
    case flash::stage::erased_block:
        // "Erace" is the programs' own spelling, kept as their users have always seen it.
        status->setText(QCoreApplication::translate("flash", "Erace"));
        break;
    case flash::stage::downloading:
        status->setText(texts == flash_texts::adjust
                            ? QCoreApplication::translate("flash", "Download")
                            : QCoreApplication::translate("flash", "%1  Download").arg(files::decode_path(path)));
        break;
    case flash::stage::download_end:
        status->setText(QCoreApplication::translate("flash", "Download End"));
        break;
    case flash::stage::checksum_start:
        status->setText(QCoreApplication::translate("flash", "check sum start"));
        break;
    }
}

void flash_screen::frame(std::uint32_t n)
{
    if (texts == flash_texts::adjust) {
        status->setText(QCoreApplication::translate("flash", "%1byte").arg(hex(n)));
    }
}

void flash_screen::progress(std::uint32_t n, std::uint32_t length)
{
    if (bar != nullptr) {
        // Width in twips of the 5000-wide frame: n=250 of length=1000 gives 1250. The 64-bit
        // product keeps 5000*n from overflowing int.
        const auto width = static_cast<int>(std::int64_t{progress_scale} * n / length);
        bar->resize(px(width), bar->height());
        // A screen reader hears whole percents, not every move of the bar.
        if (auto* frame = qobject_cast<progress_frame*>(bar->parentWidget())) {
            const int percent = progress_percent(*frame);
            // told_percent_ holds the last percent announced, so repeated resizes within one
            // percent stay silent.
            if (percent != told_percent_) {
                told_percent_ = percent;
                progress_changed(*frame);
            }
        }
    }
}

void flash_screen::finished(const flash::outcome& r)
{
    // An unreadable file is reported in the status box, and the result box keeps its text.
    if (r.kind == flash::failure::file) {
        status->setText(open_error_text());
        return;
    }
    result->setText(result_text(r, texts));
}

}  // namespace desktop
