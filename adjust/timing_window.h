// vsadjust's timing window: fourteen timing parameters of the unit, each on a
// scroll bar that writes every change to the unit at once, and the timing data
// files that keep a whole set.
#pragma once

#include <QString>
#include <QWidget>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "devicelink/unit_lock.h"
#include "timing/timing.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollBar;

namespace adjust {

class profile_list;

class Form6 : public QWidget {
    Q_OBJECT
public:
    explicit Form6(QWidget* parent = nullptr);

    // The opening steps: read the unit's timing area and bring the controls in line.
    void load();

    QGroupBox* Frame1;  // "入力信号タイミング"
    QGroupBox* Frame2;  // "入力信号Clamp"
    QGroupBox* Frame3;  // "出力同期タイミング"
    QGroupBox* Frame4;  // "出力信号タイミング"

    QScrollBar* h2pos;
    QScrollBar* v2pos;
    QScrollBar* h2size;
    QScrollBar* v2size;
    QScrollBar* clamp_start;
    QScrollBar* clamp_width;
    QScrollBar* hst;
    QScrollBar* vst;
    QScrollBar* hsw;
    QScrollBar* vsw;
    QScrollBar* ph1pos;
    QScrollBar* ph1size;
    QScrollBar* pv1pos;
    QScrollBar* pv1size;

    QLineEdit* h2pos_txt;
    QLineEdit* v2pos_txt;
    QLineEdit* h2size_txt;
    QLineEdit* v2size_txt;
    QLineEdit* clamp_start_txt;
    QLineEdit* clamp_width_txt;
    QLineEdit* hst_txt;
    QLineEdit* vst_txt;
    QLineEdit* hsw_txt;
    QLineEdit* vsw_txt;
    QLineEdit* ph1pos_txt;
    QLineEdit* ph1size_txt;
    QLineEdit* pv1pos_txt;
    QLineEdit* pv1size_txt;

    QPushButton* Command1;  // "data save"
    QPushButton* Command2;  // "data load"

    // The timing profiles, below the designed controls.
    profile_list* profiles;

    // The controls of each parameter, in the order of timing_parameters.
    std::array<QScrollBar*, timing::timing_parameters.size()> bars{};
    std::array<QLineEdit*, timing::timing_parameters.size()> texts{};
    std::array<QLabel*, timing::timing_parameters.size()> labels{};

    // The name field of the window's file dialog: what it held when last used.
    QString dialog_file_name;
    // Set once the window has run its closing steps; a load in progress stops.
    bool unloaded = false;
    // Set when the unit went away during the opening, a load or a change: the
    // unit that comes back is not in timing access and its base is not known,
    // so the window sends nothing more and closes without the leave frame.
    bool unit_lost = false;
    // The unit is this program's from the enter frame until the leave frame
    // has gone out: another program's frames would land in the middle of the
    // session, and its hold at the close would keep the leave frame out.
    std::optional<devicelink::unit_lock> session;

    // The unit went away: the controls keep their values, nothing sends any more.
    void lose_unit();

protected:
    void closeEvent(QCloseEvent* event) override;
    // Escape and leaving a value box put the unit's value back in it.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void enable_sending(bool enabled);
};

// Sets every scroll bar from the table, in the order of timing_parameters.
void refresh_timing_controls(Form6& form);
// The change of one scroll bar, by the user or by the program.
void timing_changed(Form6& form, std::size_t parameter, int value);
// Return in a value box: a number within the bar's range moves the bar, which
// sends it as a move of the bar would; anything else is told the range and
// the unit's value is put back.
void timing_typed(Form6& form, std::size_t parameter);
// The value box shows the unit's value again, dropping what was typed.
void restore_timing_text(Form6& form, std::size_t parameter);

// The name a timing file is saved under: the name chosen, with ".bin" when
// it has no extension.
QString timing_file_name(const QString& chosen);

// "data save" and "data load".
void save_timing_file(Form6& form);
void load_timing_file(Form6& form);
// A data load of a file that was read and checked already, as "data load"
// does once its dialog has closed.
void load_checked_timing_file(Form6& form, const timing::timing_file& file);

// The open timing window, or nullptr.
Form6* form6();

}  // namespace adjust
