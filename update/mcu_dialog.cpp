#include "update/mcu_dialog.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>

#include "desktop/desktop.h"
#include "desktop/single_window.h"
#include "desktop/startup.h"
#include "desktop/twips.h"
#include "desktop/unit_texts.h"
#include "devicelink/commands.h"
#include "devicelink/link.h"
#include "devicelink/unit_lock.h"
#include "flash/flash.h"
#include "inhibit/inhibit.h"
#include "update/update_window.h"

namespace update {

namespace {

QPointer<Form2> the_dialog;

}  // namespace

Form2::Form2(QWidget* parent) : QWidget(parent)
{
    using desktop::twips_rect;
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QCoreApplication::translate("microcontroller", "ZOVA-3 CPU書き込み"));
    desktop::fix_size(*this, 6195, 1635);

    Text1 = new QPlainTextEdit(this);
    Text1->setGeometry(twips_rect(120, 120, 5895, 735));
    // Instructions: nothing to type, and no blinking cursor to wake an idle program.
    Text1->setReadOnly(true);
    Text1->setPlainText(QCoreApplication::translate("microcontroller",
                                                    "マイコン書き込みボタンを押してください。\n"
                                                    "マイコン書き込み中はZOVA-3の電源を切らないでください\n"
                                                    "。\n"));
    Command1 = desktop::twips_button(this, QCoreApplication::translate("microcontroller", "マイコン　書き込み"), 120,
                                     960, 1695, 495);
    Command3 =
        desktop::twips_button(this, QCoreApplication::translate("microcontroller", "終了"), 2160, 960, 1695, 495);
    Command2 =
        desktop::twips_button(this, QCoreApplication::translate("microcontroller", "キャンセル"), 4320, 960, 1695, 495);
    Text1->setAccessibleName(QCoreApplication::translate("microcontroller", "案内"));
    Text1->setTabChangesFocus(true);  // Tab leaves the box instead of typing into it

    QObject::connect(Command1, &QPushButton::clicked, this, [this] { write_mcu(); });
    QObject::connect(Command3, &QPushButton::clicked, this, [] { desktop::ending().end_now(); });
    QObject::connect(Command2, &QPushButton::clicked, this, [this] {
        // A running update enables the button itself when it ends.
        if (Form1* main = main_window(); main != nullptr && !updating()) {
            main->Command21->setEnabled(true);
        }
        hide();
    });

    if (Form1* main = main_window()) {
        main->Command21->setEnabled(false);
    }
    set_update_writing(updating());
}

void Form2::set_update_writing(bool writing)
{
    // Between write_start and the last data frame the unit takes every frame
    // as data: the microcontroller write waits for the update to end.
    Command1->setEnabled(!writing && !written_);
    // Ending the program now would cut a flash write short.
    Command3->setEnabled(!writing);
}

void Form2::write_mcu()
{
    const auto held = desktop::take_unit([](const QString& text) {
        if (Form1* form = main_window()) {
            form->Text2->setText(text);
        }
    });
    if (!held) {
        return;
    }
    Text1->setPlainText(QCoreApplication::translate("microcontroller",
                                                    "ZOVA-3のLEDが点滅終了するまでお待ちください。\n"
                                                    "点滅終了後、本ソフトを終了してください。"));
    written_ = true;
    Command2->setEnabled(false);
    Command1->setEnabled(false);
    const inhibit::hold awake =
        inhibit::hold_for_write(QCoreApplication::translate("microcontroller", "ZOVA-3のマイコン書き込みの開始"));
    flash::start_mcu_write();
}

void show_form2()
{
    desktop::show_or_raise(the_dialog, [] { return new Form2; });
}

Form2* form2()
{
    return the_dialog.data();
}

}  // namespace update
