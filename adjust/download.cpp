#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>

#include <array>

#include "adjust/busy.h"
#include "adjust/main_window.h"
#include "adjust/windows.h"
#include "desktop/desktop.h"
#include "desktop/flash_screen.h"
#include "files/qt/input_file.h"
#include "flash/command_file.h"
#include "inhibit/inhibit.h"

namespace adjust {

namespace {

// The status line follows the offset of the frame being sent, but only about
// four times a second, as fast as anyone can read a changing number: a text for
// each of up to 131072 frames would cost a repaint (and, with a screen reader,
// an event) each, far more than the frame itself. The last offset is always
// shown before the download ends.
class load_screen final : public desktop::flash_screen {
public:
    explicit load_screen(Form1& form) : flash_screen(form.Text1, form.Text1, nullptr, desktop::flash_texts::adjust) {}

    void frame(std::uint32_t n) override
    {
        last_ = n;
        pending_ = true;
        if (!shown_.isValid() || shown_.nsecsElapsed() >= interval_ns_) {
            show_offset();
        }
    }
    void stage(flash::stage reached, const std::string& path) override
    {
        if (reached == flash::stage::download_end) {
            flush();
        }
        flash_screen::stage(reached, path);
    }
    void finished(const flash::outcome& outcome) override
    {
        flush();
        flash_screen::finished(outcome);
    }

private:
    static constexpr qint64 interval_ns_ = 250'000'000;

    void flush()
    {
        if (pending_) {
            show_offset();
        }
    }
    void show_offset()
    {
        flash_screen::frame(last_);
        pending_ = false;
        shown_.start();
    }

    QElapsedTimer shown_;
    std::uint32_t last_ = 0;
    bool pending_ = false;
};

// A file chosen by the user into the unit's flash at the command-file address; the
// verification line replaces the status line.
void download(Form1& form)
{
    desktop::file_request request;
    request.title = QCoreApplication::translate("vsadjust", "ファイルを開く");
    request.start_folder = desktop::start_folder(desktop::file_kind::command_file);
    file_path = desktop::dialogs().open_file(request);
    if (file_path.isEmpty()) {
        return;
    }
    desktop::remember_folder(desktop::file_kind::command_file, file_path);
    // A file that cannot be opened is left to the download, which says why.
    const std::string path = files::encode_path(file_path);
    if (const char* refused = flash::command_file_refusal_text(flash::check_command_file(path, false).refusal)) {
        form.Text1->setText(QCoreApplication::translate("vsadjust", refused));
        return;
    }
    const auto held = take_unit();
    if (!held) {
        return;
    }
    load_screen screen(form);
    const inhibit::hold awake =
        inhibit::hold_for_write(QCoreApplication::translate("vsadjust", "ZOVA-3のフラッシュへの書き込み：%1")
                                    .arg(QFileInfo(file_path).fileName()));
    flash::load_command_file(screen, path);
}

}  // namespace

void command_file_load()
{
    Form1* form = main_window();
    if (form == nullptr || download_running()) {
        return;
    }
    // The download pumps events after every frame: no second download and no
    // other window's command may start meanwhile.
    const std::array<QPushButton*, 4> buttons{form->Command1, form->Command2, form->Command3, form->Command10};
    std::array<bool, 4> were_enabled{};
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        were_enabled[i] = buttons[i]->isEnabled();
        buttons[i]->setEnabled(false);
    }
    set_download_running(true);
    download(*form);
    set_download_running(false);
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        buttons[i]->setEnabled(were_enabled[i]);
    }
}

}  // namespace adjust
