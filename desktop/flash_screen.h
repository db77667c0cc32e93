// How the windows show a flash download: the texts of the status and result
// lines and the progress bar, from what the flash procedures report.
#pragma once

#include <QString>

#include "flash/flash.h"
#include "flash/qt/verification.h"

class QLineEdit;
class QWidget;

namespace desktop {

// Which program's texts a download shows.
enum class flash_texts { update, adjust };

// The single text every failure of the flash procedures shows on the status line.
QString open_error_text();
// hex(v): upper-case hexadecimal without leading zeros; hex4(v): the last four
// digits of "000000" + hex(v).
QString hex(std::uint32_t v);
QString hex4(std::uint32_t v);
// The result line of a download that reached its checksum (or lost its unit).
QString result_text(const flash::outcome& result, flash_texts texts);

// The boxes a download writes into. In vsadjust status and result are the
// same box and there is no progress bar.
class flash_screen : public flash::reporter {
public:
    flash_screen(QLineEdit* status_box, QLineEdit* result_box, QWidget* progress_bar, flash_texts which);

    void stage(flash::stage reached, const std::string& path) override;
    void frame(std::uint32_t n) override;
    void progress(std::uint32_t n, std::uint32_t length) override;
    void finished(const flash::outcome& result) override;

    QLineEdit* status;
    QLineEdit* result;
    QWidget* bar;  // Shape1 inside Picture1; its width shows the progress
    flash_texts texts;

private:
    int told_percent_ = -1;  // the bar's value a screen reader last heard
};

}  // namespace desktop
