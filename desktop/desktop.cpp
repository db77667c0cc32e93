#include "desktop/desktop.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QSettings>
#include <QSpacerItem>
#include <QStandardPaths>

#include <cstdio>
#include <cstdlib>

namespace desktop {

namespace {

QString run_dialog(const file_request& r, bool save)
{
    QFileDialog dialog(nullptr, r.title);
    prepare_dialog(dialog, r, save);
    if (dialog.exec() != QDialog::Accepted) {
        return {};
    }
    return dialog.selectedFiles().value(0);
}

class qt_file_dialogs final : public file_dialogs {
public:
    QString open_file(const file_request& r) override { return run_dialog(r, false); }
    QString save_file(const file_request& r) override { return run_dialog(r, true); }
    bool confirm(const QString& title, const QString& question) override
    {
        QMessageBox box;
        prepare_message(box, QMessageBox::Question, title, question);
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::No);
        return box.exec() == QMessageBox::Yes;
    }
    void tell(const QString& title, const QString& message) override
    {
        QMessageBox box;
        prepare_message(box, QMessageBox::Warning, title, message);
        box.setStandardButtons(QMessageBox::Ok);
        box.exec();
    }
};

class standard_documents final : public documents_folder {
public:
    QString path() override { return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation); }
    QString downloads() override { return QStandardPaths::writableLocation(QStandardPaths::DownloadLocation); }
};

class immediate_end final : public program_end {
public:
    void end_now() override
    {
        std::fflush(nullptr);
        std::_Exit(0);
    }
};

qt_file_dialogs real_dialogs;
standard_documents real_documents;
immediate_end real_ending;

file_dialogs* current_dialogs = &real_dialogs;
documents_folder* current_documents = &real_documents;
program_end* current_ending = &real_ending;

// Both programs keep their dialogs' folders in one small file under the
// user's configuration folder, read afresh each time: a folder chosen in one
// program is where the other's dialog for that kind of file starts.
QString folders_file()
{
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return config.isEmpty() ? QString() : config + QStringLiteral("/zova3/dialog-folders.conf");
}

QString kind_key(file_kind kind)
{
    switch (kind) {
    case file_kind::timing:
        return QStringLiteral("folders/timing");
    case file_kind::capture:
        return QStringLiteral("folders/capture");
    case file_kind::command_file:
        return QStringLiteral("folders/command_file");
    case file_kind::package:
        break;
    }
    return QStringLiteral("folders/package");
}

// Room beside a window's title for the frame's icon and buttons, which the
// window manager draws and no program can measure.
constexpr int title_bar_room = 160;

}  // namespace

void prepare_message(QMessageBox& box, QMessageBox::Icon icon, const QString& title, const QString& text)
{
    box.setIcon(icon);
    box.setWindowTitle(title);
    box.setText(text);
    // A message box takes the width of its text, and the window manager cuts
    // a longer title to fit it ("Confi... place"): the box is made as wide as
    // its title needs.
    const int wanted = QFontMetrics(box.font()).horizontalAdvance(title) + title_bar_room;
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
        grid->addItem(new QSpacerItem(wanted, 0, QSizePolicy::Minimum, QSizePolicy::Minimum), grid->rowCount(), 0, 1,
                      grid->columnCount());
    }
}

void prepare_dialog(QFileDialog& dialog, const file_request& r, bool save)
{
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // The windows ask in their own words (may_replace), after their own
    // changes to the name such as a new extension.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    // A name with wildcards is a pattern, never a name to save under.
    const bool pattern = r.initial_name.contains(u'*') || r.initial_name.contains(u'?');
    const QString filter = r.filter.isEmpty() && pattern ? r.initial_name : r.filter;
    if (!filter.isEmpty()) {
        dialog.setNameFilter(filter);
    }
    if (!r.start_folder.isEmpty()) {
        dialog.setDirectory(r.start_folder);
    }
    if (!pattern && !r.initial_name.isEmpty()) {
        dialog.selectFile(r.initial_name);
    }
}

bool may_replace(const QString& path)
{
    const QFileInfo file(path);
    if (!file.exists() && !file.isSymLink()) {
        return true;
    }
    return dialogs().confirm(
        QCoreApplication::translate("desktop", "上書きの確認"),
        QCoreApplication::translate("desktop", "%1 は既に存在します。\n置き換えますか?").arg(file.fileName()));
}

QString remembered_folder(file_kind kind)
{
    const QString file = folders_file();
    if (file.isEmpty()) {
        return {};
    }
    return QSettings(file, QSettings::IniFormat).value(kind_key(kind)).toString();
}

QString start_folder(file_kind kind)
{
    const QString last = remembered_folder(kind);
    if (!last.isEmpty() && QFileInfo(last).isDir()) {
        return last;
    }
    return kind == file_kind::package ? documents().downloads() : documents().path();
}

void remember_folder(file_kind kind, const QString& chosen_file)
{
    const QString file = folders_file();
    if (file.isEmpty() || chosen_file.isEmpty()) {
        return;
    }
    QSettings settings(file, QSettings::IniFormat);
    settings.setValue(kind_key(kind), QFileInfo(chosen_file).absolutePath());
    settings.sync();
}

file_dialogs& dialogs()
{
    return *current_dialogs;
}

documents_folder& documents()
{
    return *current_documents;
}

program_end& ending()
{
    return *current_ending;
}

void set_dialogs(file_dialogs* replacement)
{
    current_dialogs = replacement != nullptr ? replacement : &real_dialogs;
}

void set_documents(documents_folder* replacement)
{
    current_documents = replacement != nullptr ? replacement : &real_documents;
}

void set_ending(program_end* replacement)
{
    current_ending = replacement != nullptr ? replacement : &real_ending;
}

}  // namespace desktop
