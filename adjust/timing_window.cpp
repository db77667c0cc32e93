#include "adjust/timing_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>

#include <algorithm>
#include <memory>
#include <string_view>
#include <tuple>

#include "adjust/busy.h"
#include "adjust/profile_list.h"
#include "adjust/windows.h"
#include "desktop/desktop.h"
#include "desktop/link_pump.h"
#include "desktop/single_window.h"
#include "desktop/twips.h"
#include "timing/session.h"

namespace adjust {

namespace {

QPointer<Form6> the_form6;
// The opening pumps events; a second click meanwhile must not open a second window.
bool opening = false;

// The designer's names of a parameter's scroll bar and value box.
void give_designer_names(Form6& f, std::string_view name, QScrollBar* bar, QLineEdit* text)
{
    const std::array<std::tuple<std::string_view, QScrollBar**, QLineEdit**>, 14> members{{
        {"h2pos", &f.h2pos, &f.h2pos_txt},
        {"v2pos", &f.v2pos, &f.v2pos_txt},
        {"h2size", &f.h2size, &f.h2size_txt},
        {"v2size", &f.v2size, &f.v2size_txt},
        {"clamp_start", &f.clamp_start, &f.clamp_start_txt},
        {"clamp_width", &f.clamp_width, &f.clamp_width_txt},
        {"hst", &f.hst, &f.hst_txt},
        {"vst", &f.vst, &f.vst_txt},
        {"hsw", &f.hsw, &f.hsw_txt},
        {"vsw", &f.vsw, &f.vsw_txt},
        {"ph1pos", &f.ph1pos, &f.ph1pos_txt},
        {"ph1size", &f.ph1size, &f.ph1size_txt},
        {"pv1pos", &f.pv1pos, &f.pv1pos_txt},
        {"pv1size", &f.pv1size, &f.pv1size_txt},
    }};
    for (const auto& [member_name, bar_member, text_member] : members) {
        if (member_name == name) {
            *bar_member = bar;
            *text_member = text;
        }
    }
}

// Tab goes through the groups in order and down the rows of each, each bar
// followed by its value box, then to the two file buttons.
void tab_in_reading_order(Form6& form)
{
    constexpr auto order = timing::timing_reading_order();
    QWidget* previous = nullptr;
    for (const std::size_t parameter : order) {
        if (previous != nullptr) {
            QWidget::setTabOrder(previous, form.bars[parameter]);
        }
        QWidget::setTabOrder(form.bars[parameter], form.texts[parameter]);
        previous = form.texts[parameter];
    }
    QWidget::setTabOrder(previous, form.Command1);
    QWidget::setTabOrder(form.Command1, form.Command2);
}

bool still_open(const QPointer<Form6>& form)
{
    return !form.isNull() && !form->unloaded;
}

// The window's session, kept after the window has gone until its leave frame is out.
using session_hold = std::shared_ptr<devicelink::unit_lock>;

// The session's hold keeps every other program out, so the leave frame always
// goes out to a unit that is still there.
void leave_and_release(session_hold& hold)
{
    timing::close_timing_session();
    hold.reset();
}

// Among a download's data the link would refuse the leave frame and leave the
// unit in timing access; it goes out once the download has ended.
void leave_when_download_ends(session_hold hold)
{
    download_flag& flag = download_state();
    QObject::connect(
        &flag, &download_flag::changed, &flag,
        [hold](bool running) mutable {
            if (!running) {
                leave_and_release(hold);
            }
        },
        Qt::SingleShotConnection);
}

// The bar and its box show again what the table holds, which is what the unit
// last received; the change that moved the bar never reached it.
void put_back(Form6& form, std::size_t parameter)
{
    const timing::timing_parameter& p = timing::timing_parameters[parameter];
    const int value = timing::timing_value(p);
    const QSignalBlocker quiet(form.bars[parameter]);
    form.bars[parameter]->setValue(std::min(value, timing::timing_maximum(p)));
    form.texts[parameter]->setText(QString::number(value));
}

// Why a timing file was refused, in the words zova3 gives for it.
QString timing_file_fault(const timing::timing_file& file)
{
    switch (file.problem) {
    case timing::timing_file_problem::too_short:
        return QCoreApplication::translate("timing", "256 バイトより短いです");
    case timing::timing_file_problem::out_of_range:
        return QCoreApplication::translate("timing", "12 ビットの値が 4095 を超えています");
    case timing::timing_file_problem::none:
    case timing::timing_file_problem::cannot_open:
        break;
    }
    switch (file.open_failure) {
    case files::file_fault::missing:
        return QCoreApplication::translate("timing", "ファイルが見つかりません");
    case files::file_fault::not_regular:
        return QCoreApplication::translate("timing", "通常のファイルではありません");
    case files::file_fault::too_large:
        return QCoreApplication::translate("timing", "大きすぎます");
    case files::file_fault::none:
    case files::file_fault::unreadable:
    case files::file_fault::empty:
    case files::file_fault::malformed:
    case files::file_fault::changed:
        break;
    }
    return QCoreApplication::translate("timing", "読み込めません");
}

}  // namespace

QString timing_file_name(const QString& chosen)
{
    // The timing files are known by their extension; a name typed without one gets it.
    return QFileInfo(chosen).suffix().isEmpty() ? chosen + QStringLiteral(".bin") : chosen;
}

Form6* form6()
{
    return the_form6.data();
}

void refresh_timing_controls(Form6& form)
{
    for (std::size_t i = 0; i < timing::timing_parameters.size(); ++i) {
        const timing::timing_parameter& p = timing::timing_parameters[i];
        const int value = timing::timing_value(p);
        if (value > timing::timing_maximum(p)) {
            // The unit holds more than the bar can show. The bar stands at its
            // end without a change being reported, so nothing is written back
            // that the user did not choose; the text box shows the unit's value.
            const QSignalBlocker quiet(form.bars[i]);
            form.bars[i]->setValue(timing::timing_maximum(p));
            form.texts[i]->setText(QString::number(value));
            continue;
        }
        form.bars[i]->setValue(value);
    }
}

void timing_changed(Form6& form, std::size_t parameter, int value)
{
    form.texts[parameter]->setText(QString::number(value));
    // A held arrow repeats by a timer, which also runs while another window's
    // read waits: the change then goes out once that exchange is over.
    const QPointer<Form6> window(&form);
    desktop::when_link_free(&form, [window, parameter, value] {
        if (window.isNull()) {
            return;
        }
        const auto held = take_unit();
        if (window->unit_lost || !held) {
            put_back(*window, parameter);
            return;
        }
        if (timing::change_timing_value(parameter, value) == timing::session_result::lost_unit) {
            window->lose_unit();
            put_back(*window, parameter);
        }
    });
}

void timing_typed(Form6& form, std::size_t parameter)
{
    QScrollBar* bar = form.bars[parameter];
    bool number = false;
    const int value = form.texts[parameter]->text().trimmed().toInt(&number, 10);
    if (!number || value < bar->minimum() || value > bar->maximum()) {
        // Said in the words zova3 uses for the same value on its command line.
        desktop::dialogs().tell(form.windowTitle(),
                                QCoreApplication::translate("timing", "%1 は 0 から %2 までです")
                                    .arg(QString::fromUtf8(timing::timing_parameters[parameter].name))
                                    .arg(bar->maximum()));
        restore_timing_text(form, parameter);
        return;
    }
    if (!bar->isEnabled() || value == bar->value()) {
        restore_timing_text(form, parameter);
        return;
    }
    bar->setValue(value);
}

void restore_timing_text(Form6& form, std::size_t parameter)
{
    form.texts[parameter]->setText(QString::number(timing::timing_value(timing::timing_parameters[parameter])));
}

bool Form6::eventFilter(QObject* watched, QEvent* event)
{
    const auto box = std::find(texts.begin(), texts.end(), watched);
    if (box != texts.end()) {
        const auto parameter = static_cast<std::size_t>(box - texts.begin());
        if (event->type() == QEvent::FocusOut) {
            restore_timing_text(*this, parameter);
        } else if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            restore_timing_text(*this, parameter);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void save_timing_file(Form6& form)
{
    if (desktop::documents().path().isEmpty()) {
        return;
    }
    const QString folder = desktop::start_folder(desktop::file_kind::timing);
    // The pattern lists the timing files already saved; the dialog proposes no name.
    form.dialog_file_name = QStringLiteral("zova3_syc*.bin");
    const QString chosen =
        desktop::dialogs().save_file({QCoreApplication::translate("timing", "ZOVA-3 入出力映像タイミングDataを保存"),
                                      folder,
                                      form.dialog_file_name,
                                      {}});
    if (chosen.isEmpty()) {
        return;
    }
    desktop::remember_folder(desktop::file_kind::timing, chosen);
    const QString path = timing_file_name(chosen);
    form.dialog_file_name = path;
    // A tuned set replaced by one click would be lost.
    if (!desktop::may_replace(path)) {
        return;
    }
    timing::write_timing_file(QFile::encodeName(path).toStdString());
}

void load_timing_file(Form6& form)
{
    if (desktop::documents().path().isEmpty()) {
        return;
    }
    const QString folder = desktop::start_folder(desktop::file_kind::timing);
    const QString path =
        desktop::dialogs().open_file({QCoreApplication::translate("timing", "ZOVA-3 入出力映像タイミングDataを読込"),
                                      folder,
                                      form.dialog_file_name,
                                      {}});
    // Checked before anything changes: a bad file leaves the table, the unit
    // and the controls as they were, and the user hears why. A cancelled
    // dialog sends the table as it is.
    timing::timing_file file;
    if (!path.isEmpty()) {
        form.dialog_file_name = path;
        desktop::remember_folder(desktop::file_kind::timing, path);
        file = timing::read_timing_file(QFile::encodeName(path).toStdString());
        if (file.problem != timing::timing_file_problem::none) {
            desktop::dialogs().tell(form.windowTitle(), QCoreApplication::translate("timing", "%1 は使えません：%2")
                                                            .arg(QFileInfo(path).fileName(), timing_file_fault(file)));
            return;
        }
    }
    const auto held = take_unit();
    if (!held) {
        return;
    }
    // The pauses pump events: the user may close the window meanwhile.
    const QPointer<Form6> window(&form);
    const timing::session_result end = timing::load_timing_data(
        path.isEmpty() ? nullptr : &file, [&window] { return still_open(window); },
        [&form] { refresh_timing_controls(form); });
    if (end == timing::session_result::lost_unit && !window.isNull()) {
        window->lose_unit();
    }
}

Form6::Form6(QWidget* parent) : QWidget(parent)
{
    using desktop::twips_rect;
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("Form6"));
    setWindowTitle(QCoreApplication::translate("timing", "入出力映像信号調整"));
    desktop::fix_size(*this, 8280, 5100);
    setFont(desktop::japanese_font(QStringLiteral("ＭＳ Ｐゴシック"), 9));

    std::array<QGroupBox*, timing::timing_groups.size()> frames{};
    for (std::size_t g = 0; g < timing::timing_groups.size(); ++g) {
        const timing::timing_group& b = timing::timing_groups[g];
        frames[g] = new QGroupBox(QCoreApplication::translate("timing", b.caption), this);
        frames[g]->setObjectName(QStringLiteral("Frame%1").arg(g + 1));
        frames[g]->setGeometry(twips_rect(b.left, b.top, b.width, b.height));
    }
    Frame1 = frames[0];
    Frame2 = frames[1];
    Frame3 = frames[2];
    Frame4 = frames[3];

    for (std::size_t i = 0; i < timing::timing_parameters.size(); ++i) {
        const timing::timing_parameter& p = timing::timing_parameters[i];
        QGroupBox* frame = frames[static_cast<std::size_t>(p.group)];
        const QString name = QString::fromUtf8(p.name);

        auto* bar = new QScrollBar(Qt::Horizontal, frame);
        bar->setObjectName(name);
        bar->setRange(0, timing::timing_maximum(p));
        bar->setSingleStep(1);
        bar->setPageStep(1);
        bar->setValue(0);
        // A drag reports one change, when the thumb is released.
        bar->setTracking(false);
        bar->setGeometry(p.bits == 12 ? twips_rect(720, p.row_top, 2175, 375) : twips_rect(1440, p.row_top, 1455, 375));

        auto* text = new QLineEdit(QStringLiteral("000"), frame);
        text->setObjectName(name + QStringLiteral("_txt"));
        text->setGeometry(twips_rect(3000, p.row_top, 615, 375));

        auto* label = new QLabel(QString::fromUtf8(p.label), frame);
        label->setObjectName(QStringLiteral("Label%1").arg(i + 1));
        label->setGeometry(twips_rect(p.label_left, p.row_top, p.label_width, 255));

        // Keyboard and screen readers: the bar takes focus and the arrow keys
        // step it; Tab goes on to its value box, where a value is typed. Bar
        // and value box are named after their parameter.
        bar->setFocusPolicy(Qt::StrongFocus);
        bar->setInvertedControls(false);  // a scroll bar's default has Right step down
        bar->setAccessibleName(name);
        text->setAccessibleName(name);
        text->setFocusPolicy(Qt::StrongFocus);
        label->setBuddy(bar);

        bars[i] = bar;
        texts[i] = text;
        labels[i] = label;
        give_designer_names(*this, p.name, bar, text);
        QObject::connect(bar, &QScrollBar::valueChanged, this,
                         [this, i](int value) { timing_changed(*this, i, value); });
        QObject::connect(text, &QLineEdit::returnPressed, this, [this, i] { timing_typed(*this, i); });
        text->installEventFilter(this);
    }

    Command1 = desktop::twips_button(this, QCoreApplication::translate("timing", "data save"), 4440, 4440, 1695, 495);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command2 = desktop::twips_button(this, QCoreApplication::translate("timing", "data load"), 6480, 4440, 1695, 495);
    Command2->setObjectName(QStringLiteral("Command2"));
    tab_in_reading_order(*this);
    profiles = add_profile_list(*this);
    // A scroll bar draws no mark when it has the focus: its label shows it.
    QObject::connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        for (std::size_t i = 0; i < bars.size(); ++i) {
            QFont font = labels[i]->font();
            font.setUnderline(bars[i] == now);
            labels[i]->setFont(font);
        }
    });
    QObject::connect(Command1, &QPushButton::clicked, this, [this] { save_timing_file(*this); });
    QObject::connect(Command2, &QPushButton::clicked, this, [this] { load_timing_file(*this); });

    enable_sending(!download_running());
    on_download_running(this, [this](bool running) { enable_sending(!running); });
}

void load_checked_timing_file(Form6& form, const timing::timing_file& file)
{
    const auto held = take_unit();
    if (!held) {
        return;
    }
    const QPointer<Form6> window(&form);
    const timing::session_result end = timing::load_timing_data(
        &file, [&window] { return still_open(window); }, [&form] { refresh_timing_controls(form); });
    if (end == timing::session_result::lost_unit && !window.isNull()) {
        window->lose_unit();
    }
}

void Form6::load()
{
    if (timing::open_timing_session(timing::answer_check::none) == timing::session_result::lost_unit) {
        lose_unit();
        return;
    }
    refresh_timing_controls(*this);
}

void Form6::lose_unit()
{
    unit_lost = true;
    enable_sending(false);
}

void Form6::enable_sending(bool enabled)
{
    enabled = enabled && !unit_lost;
    for (QScrollBar* bar : bars) {
        bar->setEnabled(enabled);
    }
    Command2->setEnabled(enabled);
}

void Form6::closeEvent(QCloseEvent* event)
{
    if (!unloaded) {
        unloaded = true;
        session_hold hold =
            std::make_shared<devicelink::unit_lock>(session ? std::move(*session) : devicelink::unit_lock{});
        session.reset();
        if (unit_lost) {
            // Nothing goes to the unit that came back.
        } else if (download_running()) {
            leave_when_download_ends(std::move(hold));
        } else {
            // A close from the window manager can come while another
            // window's read waits for its reply.
            desktop::when_link_free(qApp, [hold]() mutable { leave_and_release(hold); });
        }
    }
    event->accept();
}

void show_form6()
{
    desktop::show_or_raise(the_form6, []() -> Form6* {
        // Opening reads the unit; a download streaming into its flash must not
        // be interrupted by those frames.
        if (opening || download_running()) {
            return nullptr;
        }
        // Another program's operation on the unit: no window, as during a download.
        auto held = take_unit();
        if (!held) {
            return nullptr;
        }
        opening = true;
        auto* form = new Form6;
        form->session = std::move(held);
        form->load();
        opening = false;
        return form;
    });
}

}  // namespace adjust
