#include "update/update_window.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileInfo>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTimer>

#include "desktop/accessibility.h"
#include "desktop/desktop.h"
#include "desktop/flash_screen.h"
#include "desktop/startup.h"
#include "desktop/twips.h"
#include "desktop/unit_texts.h"
#include "desktop/unit_watch.h"
#include "devicelink/commands.h"
#include "devicelink/link.h"
#include "devicelink/qt/event_loop.h"
#include "devicelink/tick_clock.h"
#include "devicelink/unit_lock.h"
#include "files/qt/input_file.h"
#include "inhibit/inhibit.h"
#include "package/causes.h"
#include "update/mcu_dialog.h"
#include "update/package_folder.h"

namespace update {

QString package_path;

namespace {

Form1* the_main_window = nullptr;
bool update_writing = false;

QString shown_file_cause(files::file_fault fault)
{
    return QCoreApplication::translate(package::cause_context, package::file_cause(fault));
}

QString shown_package_cause(package::package_fault fault)
{
    return QCoreApplication::translate(package::cause_context, package::package_cause(fault));
}

QString shown_refusal_cause(const package::entry_failure& f)
{
    const QString cause = QCoreApplication::translate(package::cause_context, package::refusal_cause(*f.refusal));
    return *f.refusal == package::entry_refusal::unknown_kind ? cause.arg(QString::fromStdString(f.e.kind)) : cause;
}

// One line that says which file and what was wrong with it. A name with a line
// break in it stays on the line; an empty one shows as "".
QString shown_name(const QString& name)
{
    QString shown = name;
    shown.replace(u'\r', u' ');
    shown.replace(u'\n', u' ');
    if (shown.isEmpty()) {
        shown = QStringLiteral("\"\"");
    }
    return shown;
}

QString cause_line(const QString& name, const QString& cause)
{
    return shown_name(name) + QStringLiteral("  ") + cause;
}

QString entry_named(const package::planned_entry& p)
{
    return QCoreApplication::translate("vsupdate", "%1番目 %2")
        .arg(p.position)
        .arg(shown_name(QString::fromStdString(p.e.name)));
}

// The way back after a package stopped inside an entry: what is done, what
// was cut, and that the same package puts everything right.
QString way_back_text(const package::cut_package& cut)
{
    QStringList done;
    for (const package::planned_entry& p : cut.completed) {
        done << entry_named(p);
    }
    return QCoreApplication::translate("vsupdate",
                                       "完了：%1　中断：%2　ZOVA-3の電源を切らず、接続したままにしてください。"
                                       "同じパッケージをもう一度実行すると、すべてのイメージを書き直します。")
        .arg(done.isEmpty() ? QCoreApplication::translate("vsupdate", "なし") : done.join(QStringLiteral("、")),
             entry_named(cut.cut));
}

// The package's writes under one sleep inhibitor, from the first erase to the
// last frame. Without logind the update goes ahead as it always did.
package::package_outcome run_kept_awake(const package::package_plan& plan, package::package_reporter& reporter)
{
    // A package refused whole sends nothing: nothing to keep awake for.
    if (plan.fault != package::package_fault::none || plan.failure || plan.entries.empty()) {
        return package::run_plan(plan, reporter);
    }
    const inhibit::hold awake = inhibit::hold_for_write(
        QCoreApplication::translate("vsupdate", "ZOVA-3のアップデート：%1").arg(QFileInfo(package_path).fileName()));
    return package::run_plan(plan, reporter);
}

void empty_progress_bar(Form1& form)
{
    form.Shape1->resize(0, form.Shape1->height());
    if (auto* frame = qobject_cast<desktop::progress_frame*>(form.Picture1)) {
        desktop::progress_changed(*frame);
    }
}

// The message line is narrower than its longest texts (the way back after a
// cut): it shows each text from its start, and the whole of a text that does
// not fit as its tool tip.
void read_from_the_start(QLineEdit& line)
{
    line.setCursorPosition(0);
    const QString text = line.text();
    const int room =
        line.contentsRect().width() - 2 * line.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, &line);
    line.setToolTip(line.fontMetrics().horizontalAdvance(text) > room ? text : QString());
}

}  // namespace

// The window's side of an update: the flash texts on Text1, Text2 and the
// bar, and the entry that failed on its own named on Text2.
class window_reporter : public package::package_reporter {
public:
    explicit window_reporter(Form1& form)
        : form_(form), screen_(form.Text1, form.Text2, form.Shape1, desktop::flash_texts::update)
    {
    }

    void writing() override
    {
        form_.Text2->setText(QCoreApplication::translate("vsupdate", "ZOVA-3の電源を切らないでください。"));
        form_.set_updating(true);
    }
    void entry_started(const package::entry& e) override { current_ = QString::fromStdString(e.name); }
    void package_refused(const package::entry_failure& f) override
    {
        form_.Text1->setText(desktop::open_error_text());
        const QString cause = f.refusal ? shown_refusal_cause(f) : shown_file_cause(f.cause);
        // A cut entry is shown as the fields it has.
        const QString named =
            f.refusal == package::entry_refusal::incomplete && !QString::fromStdString(f.e.name).isEmpty()
                ? QString::fromStdString(f.e.kind) + u',' + QString::fromStdString(f.e.name)
            : f.refusal == package::entry_refusal::incomplete ? QString::fromStdString(f.e.kind)
                                                              : QString::fromStdString(f.e.name);
        form_.Text2->setText(QCoreApplication::translate("vsupdate", "%1番目: %2　何も書き込んでいません。")
                                 .arg(f.position)
                                 .arg(cause_line(named, cause)));
    }
    void microcontroller_image_written() override { show_form2(); }

    void stage(flash::stage reached, const std::string& path) override { screen_.stage(reached, path); }
    void frame(std::uint32_t n) override { screen_.frame(n); }
    void progress(std::uint32_t n, std::uint32_t length) override { screen_.progress(n, length); }
    void finished(const flash::outcome& result) override
    {
        screen_.finished(result);
        if (result.kind == flash::failure::file) {
            form_.Text2->setText(cause_line(current_, shown_file_cause(result.cause)));
        }
    }

private:
    Form1& form_;
    desktop::flash_screen screen_;
    QString current_;
};

Form1* main_window()
{
    return the_main_window;
}

bool updating()
{
    return update_writing;
}

Form1::Form1(QWidget* parent) : QWidget(parent)
{
    using desktop::twips_rect;
    the_main_window = this;
    setWindowTitle(QCoreApplication::translate("vsupdate", "ZOVA-3 アップデート　ツール　Ver1.21"));
    desktop::fix_size(*this, 8415, 3240);

    Text1 = new QLineEdit(this);
    Text1->setGeometry(twips_rect(120, 240, 8175, 375));
    Text2 = new QLineEdit(this);
    Text2->setGeometry(twips_rect(120, 960, 8175, 375));
    // Status lines: nothing to type, and no blinking cursor to wake an idle program.
    Text1->setReadOnly(true);
    Text2->setReadOnly(true);
    QObject::connect(Text2, &QLineEdit::textChanged, this, [this] { read_from_the_start(*Text2); });
    auto* progress = new desktop::progress_frame(this);
    Picture1 = progress;
    Picture1->setGeometry(twips_rect(120, 1680, 5000, 500));
    Picture1->setFrameShape(QFrame::Box);
    Shape1 = new QFrame(Picture1);
    progress->bar = Shape1;
    Shape1->setGeometry(0, 0, 0, Picture1->height());
    Shape1->setAutoFillBackground(true);
    QPalette bar = Shape1->palette();
    bar.setColor(QPalette::Window, QColor(0, 0, 255));
    Shape1->setPalette(bar);
    Command21 =
        desktop::twips_button(this, QCoreApplication::translate("vsupdate", "アップデート"), 1680, 2520, 2895, 375);
    Command1 = desktop::twips_button(this, QCoreApplication::translate("vsupdate", "終了"), 6840, 2520, 1095, 375);
    Text1->setAccessibleName(QCoreApplication::translate("vsupdate", "状態"));
    Text2->setAccessibleName(QCoreApplication::translate("vsupdate", "メッセージ"));
    Picture1->setAccessibleName(QCoreApplication::translate("vsupdate", "進行状況"));

    QObject::connect(Command21, &QPushButton::clicked, this, [this] { run_update(); });
    QObject::connect(Command1, &QPushButton::clicked, this, [] { desktop::ending().end_now(); });

    Timer1 = devicelink::start_tick_timer(this);

    // A unit plugged in later is used without a restart.
    // One refused because another program holds the unit is used once it is free.
    if (const desktop::unit_check_result first = recognise(); first != desktop::unit_check_result::connected) {
        desktop::recheck_when_plugged(this, first, [this] { return recognise(); });
    }
}

Form1::~Form1()
{
    if (the_main_window == this) {
        the_main_window = nullptr;
    }
}

desktop::unit_check_result Form1::recognise()
{
    const devicelink::unit_check found = devicelink::check_unit();
    if (!found.answers) {
        Text1->setText(QCoreApplication::translate("vsupdate", "ZOVA-3を認識できません。"));
        Command21->setEnabled(false);
        // A unit that is there but may not be opened, or that another program
        // is using, needs no switching on.
        const std::string denied =
            found.busy || devicelink::device_detected ? std::string() : desktop::report_denied_access();
        Text2->setText(found.busy       ? desktop::in_use_text(*found.busy)
                       : denied.empty() ? QCoreApplication::translate(
                                              "vsupdate", "ZOVA-3の電源を入れて本ソフトを再起動してください。")
                                        : desktop::denied_access_text(QString::fromStdString(denied)));
        return found.busy ? desktop::unit_check_result::refused : desktop::unit_check_result::absent;
    }
    Text1->setText(QCoreApplication::translate("vsupdate", "ZOVA-3を認識しました。"));
    Text2->setText(QCoreApplication::translate("vsupdate", "正常接続されています。"));
    Command21->setEnabled(!updating());
    return desktop::unit_check_result::connected;
}

void Form1::set_updating(bool writing)
{
    update_writing = writing;
    Command21->setEnabled(!writing);
    Command1->setEnabled(!writing);
    if (Form2* dialog = form2()) {
        dialog->set_update_writing(writing);
    }
}

void Form1::run_update()
{
    if (update_writing) {
        return;
    }
    desktop::file_request request;
    request.title = QCoreApplication::translate("vsupdate", "ファイルを開く");
    request.start_folder = package_dialog_folder();
    request.initial_name = QStringLiteral("*.z3b");
    request.filter = QStringLiteral("*.z3b");
    package_path = desktop::dialogs().open_file(request);
    if (package_path.isEmpty()) {
        return;
    }
    remember_package_folder(package_path);
    window_reporter reporter(*this);
    const package::package_plan plan = package::check_package(files::encode_path(package_path));
    std::optional<devicelink::unit_lock> held;
    if (plan.fault == package::package_fault::none && !plan.failure && !plan.entries.empty()) {
        held = desktop::take_unit([this](const QString& text) { Text2->setText(text); });
        if (!held) {
            return;
        }
        // A unit that went away while the window sat idle and is not back
        // gets nothing: the window says it is not there and waits for it,
        // where an update begun would be cut before its first frame.
        if (!devicelink::device_detected) {
            held.reset();
            if (const desktop::unit_check_result now = recognise(); now != desktop::unit_check_result::connected) {
                desktop::recheck_when_plugged(this, now, [this] { return recognise(); });
            }
            return;
        }
    }
    const package::package_outcome outcome = run_kept_awake(plan, reporter);
    if (outcome.result == package::package_result::unreadable) {
        // Nothing is being written: no power warning, but what was wrong.
        Text1->setText(desktop::open_error_text());
        Text2->setText(cause_line(QFileInfo(package_path).fileName(), shown_package_cause(outcome.fault)));
        return;
    }
    if (outcome.result == package::package_result::refused) {
        return;  // the reporter named the entry; nothing was sent and the buttons never went away
    }
    Text1->setText(outcome.result == package::package_result::done
                       ? QCoreApplication::translate("vsupdate", "アップデート　正常終了")
                       : QCoreApplication::translate("vsupdate", "書き込みエラーが発生しました。"));
    if (outcome.result != package::package_result::done) {
        // A bar left part way would read as progress still being made.
        empty_progress_bar(*this);
    }
    if (const std::optional<package::cut_package> cut = package::cut_of(plan, outcome)) {
        Text2->setText(Text2->text() + QStringLiteral("　") + way_back_text(*cut));
    }
    set_updating(false);
}

void Form1::closeEvent(QCloseEvent* event)
{
    // Ending here would leave the unit's flash erased and half written.
    if (updating()) {
        event->ignore();
        Text2->setText(QCoreApplication::translate("vsupdate", "ZOVA-3の電源を切らないでください。"));
        return;
    }
    devicelink::close_handles();
    event->accept();
    desktop::ending().end_now();
}

}  // namespace update
