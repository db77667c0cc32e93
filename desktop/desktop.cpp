#include "desktop/desktop.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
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
        return QMessageBox::question(nullptr, title, question, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) ==
               QMessageBox::Yes;
    }
};

class standard_documents final : public documents_folder {
public:
    QString path() override { return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation); }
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

}  // namespace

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
