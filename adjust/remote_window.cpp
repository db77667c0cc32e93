/*
 * Builds Form2, the remote-control window: a fixed-size widget backed by the painted body, with
 * three group boxes, four labels and one picture button for each remote_buttons entry. Each button
 * is placed by its twips rectangle within its group or the window. A click goes to
 * remote_key_clicked, which ends the program for the power key and otherwise sends the key's code
 * while the unit can be taken. Tab order and the opening focus follow reading_order. Every key is
 * disabled while a download runs and follows download_state's changed signal. show_form2 makes the
 * window, and the_form2 tracks it.
 */
#include "adjust/remote_window.h"

#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>

#include <string_view>

#include "adjust/busy.h"
#include "adjust/remote_artwork.h"
#include "adjust/windows.h"
#include "desktop/desktop.h"
#include "desktop/single_window.h"
#include "desktop/twips.h"
#include "remote/keys.h"

namespace adjust {

namespace {

// Becomes null once the window, deleted on close, is gone; form2 then returns nullptr.
QPointer<Form2> the_form2;

}  // namespace

QString face_text(const remote_button& b)
{
    if (b.kind != remote_face::text) {
        return QString::fromUtf8(b.face);
    }
    // Headphone faces have their own context because 大 and 小 also appear on the size keys and may
    // translate differently there.
    return QCoreApplication::translate(b.group == remote_group::headphone ? "remote headphones" : "remote", b.face);
}

namespace {

QString key_name(const remote_button& b)
{
    // The power key's face is empty, so it is given a name of its own.
    if (b.code == power_key) {
        return QCoreApplication::translate("remote", "電源");
    }
    // Faces that appear twice are told apart by the label they stand by.
    switch (b.number) {
    case 14:
    case 15:
        return QCoreApplication::translate("remote", "サイズ %1").arg(face_text(b));
    case 11:
    case 13:
        return QCoreApplication::translate("remote", "音量 %1").arg(face_text(b));
    case 12:
    case 16:
        return QCoreApplication::translate("remote", "ミキサ %1").arg(face_text(b));
    default:
        break;
    }
    // Arrows are named in words: a speech engine may say nothing for a symbol.
    struct spoken {
        const char* face;
        const char* name;
    };
    static constexpr spoken arrows[] = {
        {"↖", QT_TRANSLATE_NOOP("remote", "左上")},    {"↗", QT_TRANSLATE_NOOP("remote", "右上")},
        {"↙", QT_TRANSLATE_NOOP("remote", "左下")},    {"↘", QT_TRANSLATE_NOOP("remote", "右下")},
        {"▲", QT_TRANSLATE_NOOP("remote", "上")},      {"◀", QT_TRANSLATE_NOOP("remote", "左")},
        {"▶", QT_TRANSLATE_NOOP("remote", "右")},      {"▼", QT_TRANSLATE_NOOP("remote", "下")},
        {"▲/◀", QT_TRANSLATE_NOOP("remote", "上/左")}, {"▼/▶", QT_TRANSLATE_NOOP("remote", "下/右")},
    };
    // Faces are compared by content through string_view, not by pointer.
    for (const spoken& a : arrows) {
        if (std::string_view(b.face) == a.face) {
            // QT_TRANSLATE_NOOP only marks the names for extraction; the lookup happens here at
            // run time.
            return QCoreApplication::translate("remote", a.name);
        }
    }
    // Any other key is named by its face text.
    return face_text(b);
}

QPixmap focus_outlined(const QPixmap& key)
{
    QPixmap outlined = key;
    QPainter p(&outlined);
    // Shrunk by one so that the right and bottom lines fall inside the pixmap.
    const QRect edge = outlined.rect().adjusted(0, 0, -1, -1);
    p.setPen(QPen(Qt::black, 1));
    p.drawRect(edge);
    // White dots over a solid black line keep the outline visible on dark keys and light surrounds
    // alike.
    p.setPen(QPen(Qt::white, 1, Qt::DotLine));
    p.drawRect(edge);
    return outlined;
}

// The keys as one reads the remote: row by row, left to right.
constexpr std::array<int, remote_buttons.size()> reading_order{
    18, 17, 19, 33, 34, 35, 36, 29, 30, 31, 32, 20, 21, 27, 24, 22, 25, 26,
    23, 28, 15, 14, 5,  6,  7,  8,  1,  2,  3,  4,  9,  10, 11, 12, 13, 16,
};

// Tab goes over the remote in reading order.
void tab_in_reading_order(Form2& form)
{
    QWidget* previous = nullptr;
    for (const int number : reading_order) {
        // Each number is looked up across the whole table, and each match is chained after the one
        // before. Buttons in different group boxes are linked the same way.
        for (std::size_t i = 0; i < remote_buttons.size(); ++i) {
            if (remote_buttons[i].number != number) {
                continue;
            }
            if (previous != nullptr) {
                QWidget::setTabOrder(previous, form.buttons[i]);
            }
            previous = form.buttons[i];
        }
    }
}

// The window opens with the focus on the first key that sends: on the power
// key, which comes first, a Space would end the program.
void focus_first_sending_key(Form2& form)
{
    for (const int number : reading_order) {
        for (std::size_t i = 0; i < remote_buttons.size(); ++i) {
            // reading_order begins with 18, the power key, so the focus lands on 17, the next key
            // in reading order.
            if (remote_buttons[i].number == number && remote_buttons[i].code != power_key) {
                form.buttons[i]->setFocus(Qt::OtherFocusReason);
                return;
            }
        }
    }
}

}  // namespace

void remote_key_clicked(const remote_button& b)
{
    if (b.code == power_key) {
        desktop::ending().end_now();
        return;
    }
    // The held unit lasts to the end of this block, so the code goes out while it is held. When
    // the unit cannot be taken, the click does nothing.
    if (const auto held = take_unit()) {
        remote::send_key(static_cast<std::uint8_t>(b.code));
    }
}

Form2* form2()
{
    return the_form2.data();
}

Form2::Form2(QWidget* parent) : QWidget(parent)
{
    using desktop::twips_rect;
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QCoreApplication::translate("remote", "ZOVA-3　リモコン"));
    desktop::fix_size(*this, 3360, 8685);
    setFont(remote_panel_font(12));

    QPalette background = palette();
    background.setBrush(QPalette::Window, QBrush(remote_body_picture()));
    setPalette(background);
    setAutoFillBackground(true);

    // Each group fills its own background in the given colour, so it covers the body picture.
    // Frame2 uses the cursor colour, over the pad that remote_body_picture paints in the same
    // place.
    auto group = [this](const QString& name, QRect r, QColor colour) {
        auto* g = new QGroupBox(this);
        g->setObjectName(name);
        g->setGeometry(r);
        QPalette pal = g->palette();
        pal.setColor(QPalette::Window, colour);
        pal.setColor(QPalette::WindowText, Qt::white);
        g->setPalette(pal);
        g->setAutoFillBackground(true);
        return g;
    };
    Frame1 = group(QStringLiteral("Frame1"), twips_rect(0, 960, 3350, 975), remote_rgb(body_rgb));
    Frame1->setTitle(QCoreApplication::translate("remote", "入力切替"));
    Frame2 = group(QStringLiteral("Frame2"), twips_rect(40, 2040, 3260, 2055), remote_rgb(cursor_rgb));
    Frame3 = group(QStringLiteral("Frame3"), twips_rect(120, 7560, 2415, 1095), remote_rgb(body_rgb));
    // The two groups without a caption still tell a screen reader what they hold.
    Frame2->setAccessibleName(QCoreApplication::translate("remote", "カーソル"));
    Frame3->setAccessibleName(QCoreApplication::translate("remote", "ヘッドホン"));

    auto label = [](QWidget* owner, const QString& name, const QString& caption, QRect r) {
        auto* l = new QLabel(caption, owner);
        l->setObjectName(name);
        l->setGeometry(r);
        QPalette pal = l->palette();
        pal.setColor(QPalette::WindowText, Qt::white);
        l->setPalette(pal);
        // Labels paint no background, so the body or group behind them shows through.
        l->setAutoFillBackground(false);
        return l;
    };
    Label1 = label(this, QStringLiteral("Label1"), QCoreApplication::translate("remote", "サイズ"),
                   twips_rect(1400, 4640, 735, 255));
    Label2 = label(Frame3, QStringLiteral("Label2"), QCoreApplication::translate("remote", "ヘッドホン"),
                   twips_rect(240, 720, 1095, 375));
    Label3 = label(Frame3, QStringLiteral("Label3"), QCoreApplication::translate("remote", "音量"),
                   twips_rect(1680, 550, 375, 255));
    Label4 = label(this, QStringLiteral("Label4"), QCoreApplication::translate("remote", "ミキサ"),
                   twips_rect(2680, 8110, 615, 255));

    for (std::size_t i = 0; i < remote_buttons.size(); ++i) {
        const remote_button& b = remote_buttons[i];
        QWidget* holder = this;
        // The window group keeps this as the holder, and the table's coordinates are taken
        // relative to the holder.
        if (b.group == remote_group::input) {
            holder = Frame1;
        } else if (b.group == remote_group::cursor) {
            holder = Frame2;
        } else if (b.group == remote_group::headphone) {
            holder = Frame3;
        }
        auto* button = new QPushButton(holder);
        button->setObjectName(QStringLiteral("Command%1").arg(b.number));
        button->setGeometry(twips_rect(b.left, b.top, b.width, b.height));
        const QPixmap face = remote_key_picture(b);
        // The key that has the keyboard's focus shows its picture outlined
        // (a button draws its icon's Active picture while it has focus).
        QIcon icon(face);
        icon.addPixmap(focus_outlined(face), QIcon::Active);
        button->setIcon(icon);
        // The icon fills the button at the picture's own size. Together with the style sheet's
        // zero border and padding, the picture is the whole key.
        button->setIconSize(face.size());
        button->setAccessibleName(key_name(b));
        // The picture is the whole key; a press nudges it as a real key gives way.
        button->setStyleSheet(
            QStringLiteral("QPushButton { border: none; padding: 0px; }"
                           "QPushButton:pressed { padding-left: 2px; padding-top: 2px; }"));
        // b refers into remote_buttons, a constexpr array with static storage, so the reference
        // stays valid for as long as the connection lasts.
        QObject::connect(button, &QPushButton::clicked, this, [&b] { remote_key_clicked(b); });
        buttons[i] = button;
    }

    // Run once all buttons exist, because the order links them.
    tab_in_reading_order(*this);
    focus_first_sending_key(*this);

    // The first state comes from download_running, and later changes arrive by the signal. The
    // connection's context is this, so it ends with the window.
    enable_sending(!download_running());
    QObject::connect(&download_state(), &download_flag::changed, this,
                     [this](bool running) { enable_sending(!running); });
}

void Form2::enable_sending(bool enabled)
{
    // The power key too: ending the program would cut the flash write short.
    for (QPushButton* button : buttons) {
        button->setEnabled(enabled);
    }
}

void show_form2()
{
    desktop::show_or_raise(the_form2, [] { return new Form2; });
}

}  // namespace adjust
