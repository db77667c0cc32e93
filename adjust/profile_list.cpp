#include "adjust/profile_list.h"

#include <QCoreApplication>
#include <QEvent>
#include <QInputDialog>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>

#include "adjust/timing_window.h"
#include "capture/capture.h"
#include "desktop/desktop.h"
#include "desktop/twips.h"
#include "timing/profiles.h"

namespace adjust {

namespace {

QString text(const std::string& s)
{
    return QString::fromStdString(s);
}

// Saves the window's table as the profile name; a profile of that name is
// replaced only when the owner agrees, and keeps its note. The input the table
// was tuned for is asked of the unit while the window holds it, as zova3's
// save does; without an answer a replaced profile keeps the size it had.
void save_as(profile_list& panel, const QString& name)
{
    const std::string key = name.toStdString();
    timing::profile p{.name = key};
    if (const auto old = timing::find_profile(timing::list_profiles(panel.folder), key)) {
        if (!desktop::dialogs().confirm(
                QCoreApplication::translate("timing profiles", "プロファイルを保存"),
                QCoreApplication::translate("timing profiles", "プロファイル %1 はすでにあります。置き換えますか?")
                    .arg(name))) {
            return;
        }
        p = *old;
    }
    if (const std::optional<timing::picture_counts> input = panel.reported_input()) {
        p.input = input;
    }
    timing::save_profile(panel.folder, p, timing::timing_file_content());
}

}  // namespace

profile_list::profile_list(Form6& form)
    : QGroupBox(QCoreApplication::translate("timing profiles", "タイミングプロファイル"), &form), form_(form)
{
    using desktop::twips_rect;
    setObjectName(QStringLiteral("Profiles"));
    folder = timing::default_profile_folder();
    ask_name = [this](const QString& title, const QString& proposed) {
        return QInputDialog::getText(this, title, QCoreApplication::translate("timing profiles", "名前:"),
                                     QLineEdit::Normal, proposed);
    };

    list = new QListWidget(this);
    list->setObjectName(QStringLiteral("ProfileList"));
    list->setGeometry(twips_rect(120, 300, 5640, 2175));
    list->setAccessibleName(QCoreApplication::translate("timing profiles", "タイミングプロファイル"));
    // An empty list draws no focus mark of its own: its frame shows the focus.
    list->setStyleSheet(
        QStringLiteral("QListWidget { border: 1px solid palette(mid); }"
                       "QListWidget:focus { border: 2px solid palette(highlight); }"));
    apply = desktop::twips_button(this, QCoreApplication::translate("timing profiles", "適用"), 5880, 300, 2040, 375);
    apply->setObjectName(QStringLiteral("ProfileApply"));
    save_as = desktop::twips_button(this, QCoreApplication::translate("timing profiles", "名前を付けて保存..."), 5880,
                                    750, 2040, 375);
    save_as->setObjectName(QStringLiteral("ProfileSaveAs"));
    rename = desktop::twips_button(this, QCoreApplication::translate("timing profiles", "名前の変更..."), 5880, 1200,
                                   2040, 375);
    rename->setObjectName(QStringLiteral("ProfileRename"));
    remove = desktop::twips_button(this, QCoreApplication::translate("timing profiles", "削除"), 5880, 1650, 2040, 375);
    remove->setObjectName(QStringLiteral("ProfileDelete"));
    match = desktop::twips_button(this, QCoreApplication::translate("timing profiles", "入力に合うもの"), 5880, 2100,
                                  2040, 375);
    match->setObjectName(QStringLiteral("ProfileMatch"));
    for (QPushButton* b : {apply, save_as, rename, remove, match}) {
        b->setAccessibleName(b->text());
    }

    // Apply can send only when data load can: the window turns its button off
    // during a download and once the unit went away.
    load_button_ = form.Command2;
    form.Command2->installEventFilter(this);
    const auto update = [this] {
        const bool chosen = !selected().isEmpty();
        apply->setEnabled(chosen && form_.Command2->isEnabled());
        match->setEnabled(form_.Command2->isEnabled());
        rename->setEnabled(chosen);
        remove->setEnabled(chosen);
    };
    QObject::connect(list, &QListWidget::currentRowChanged, this, update);
    QObject::connect(list, &QListWidget::itemActivated, this, [this] { apply->click(); });
    QObject::connect(apply, &QPushButton::clicked, this, [this] {
        if (!selected().isEmpty()) {
            apply_profile(form_, folder, selected());
        }
    });
    QObject::connect(save_as, &QPushButton::clicked, this, [this] {
        const QString name = ask_name(QCoreApplication::translate("timing profiles", "プロファイルを保存"), selected());
        if (name.isEmpty() || !timing::valid_profile_name(name.toStdString())) {
            return;
        }
        adjust::save_as(*this, name);
        refresh();
        for (int i = 0; i < list->count(); ++i) {
            if (list->item(i)->data(Qt::UserRole).toString() == name) {
                list->setCurrentRow(i);
            }
        }
    });
    QObject::connect(rename, &QPushButton::clicked, this, [this] {
        const QString old_name = selected();
        const QString name =
            ask_name(QCoreApplication::translate("timing profiles", "プロファイルの名前を変更"), old_name);
        if (old_name.isEmpty() || name.isEmpty()) {
            return;
        }
        timing::rename_profile(folder, old_name.toStdString(), name.toStdString());
        refresh();
    });
    QObject::connect(remove, &QPushButton::clicked, this, [this] {
        const QString name = selected();
        if (name.isEmpty() ||
            !desktop::dialogs().confirm(
                QCoreApplication::translate("timing profiles", "プロファイルの削除"),
                QCoreApplication::translate("timing profiles", "プロファイル %1 を削除しますか?").arg(name))) {
            return;
        }
        timing::remove_profile(folder, name.toStdString());
        refresh();
    });
    QObject::connect(match, &QPushButton::clicked, this, [this] { match_input(); });
    refresh();
    update();
}

std::optional<timing::picture_counts> profile_list::reported_input()
{
    // Asked only when a data load could be sent: never during a download, nor
    // of a unit that went away.
    if (!form_.Command2->isEnabled()) {
        return std::nullopt;
    }
    const capture::picture_info info = capture::read_picture_info();
    input = info.signal ? std::optional(timing::picture_counts{info.h, info.v}) : std::nullopt;
    return input;
}

void profile_list::match_input()
{
    if (!form_.Command2->isEnabled()) {
        return;
    }
    reported_input();
    refresh();
}

void profile_list::refresh()
{
    const QString kept = selected();
    list->clear();
    for (const timing::profile& p : timing::list_profiles(folder).profiles) {
        auto* item = new QListWidgetItem(text(p.name), list);
        item->setData(Qt::UserRole, text(p.name));
        if (input && p.input == input) {
            item->setText(QCoreApplication::translate("timing profiles", "%1 (入力に合う)").arg(text(p.name)));
        }
        QString tip = text(p.note);
        if (p.input) {
            tip += (tip.isEmpty() ? QString() : QStringLiteral("\n")) +
                   QStringLiteral("%1 x %2").arg(p.input->h + 7).arg(p.input->v + 10);
        }
        item->setToolTip(tip);
        if (text(p.name) == kept) {
            list->setCurrentItem(item);
        }
    }
}

QString profile_list::selected() const
{
    const QListWidgetItem* item = list->currentItem();
    return item != nullptr ? item->data(Qt::UserRole).toString() : QString();
}

bool profile_list::eventFilter(QObject* watched, QEvent* event)
{
    // Only the button itself is looked at: the window may be half destroyed
    // when its closing hides the button.
    if (event->type() == QEvent::EnabledChange && watched == load_button_) {
        const bool sending = load_button_->isEnabled();
        apply->setEnabled(!selected().isEmpty() && sending);
        match->setEnabled(sending);
    }
    return QGroupBox::eventFilter(watched, event);
}

profile_list* add_profile_list(Form6& form)
{
    auto* panel = new profile_list(form);
    panel->setGeometry(desktop::twips_rect(120, 5040, 8040, 2520));
    // First among the window's children, so that it goes first when the window
    // is deleted: a list that had the focus hands it on while the window's own
    // controls, which follow the focus, are still there.
    panel->lower();
    desktop::fix_size(form, 8280, 7680);
    QWidget* previous = form.Command2;
    for (QWidget* w : std::initializer_list<QWidget*>{panel->list, panel->apply, panel->save_as, panel->rename,
                                                      panel->remove, panel->match}) {
        QWidget::setTabOrder(previous, w);
        previous = w;
    }
    return panel;
}

bool apply_profile(Form6& form, const std::string& folder, const QString& name)
{
    const timing::profile_data data = timing::read_profile_data(folder, name.toStdString());
    if (data.result != timing::profile_result::done) {
        return false;
    }
    load_checked_timing_file(form, timing::profile_timing_file(data));
    return true;
}

}  // namespace adjust
