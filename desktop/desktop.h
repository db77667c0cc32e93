// Desktop services the windows need, behind small seams so that tests run
// without a display, a human or a real file system dialog.
#pragma once

#include <QMessageBox>
#include <QString>

class QFileDialog;

namespace desktop {

struct file_request {
    QString title;
    QString start_folder;  // empty: the dialog's own choice
    // A proposed name, or a pattern such as "zova3_syc*.bin": the dialog then
    // lists only the files that match it and its name field starts empty.
    QString initial_name;
    QString filter;  // Qt filter string; empty: no filter list (or the pattern above)
};

class file_dialogs {
public:
    virtual ~file_dialogs() = default;
    // The chosen path, or an empty string when the user cancelled. The save
    // dialog itself never asks about an existing file: may_replace does.
    virtual QString open_file(const file_request& request) = 0;
    virtual QString save_file(const file_request& request) = 0;
    // A yes-or-no question about replacing a file; true for yes.
    virtual bool confirm(const QString& title, const QString& question) = 0;
    // A message the user reads and closes: why something was refused.
    virtual void tell(const QString& title, const QString& message) = 0;
};

// Sets up a file dialog as request asks (the real dialogs use this).
void prepare_dialog(QFileDialog& dialog, const file_request& request, bool save);

// Sets up a message box with its icon, title and text, wide enough for its
// whole title (the real questions and messages use this).
void prepare_message(QMessageBox& box, QMessageBox::Icon icon, const QString& title, const QString& text);

// Whether a save may go to path: yes when no file is there, otherwise the
// user's answer to the question whether to replace it.
bool may_replace(const QString& path);

class documents_folder {
public:
    virtual ~documents_folder() = default;
    // Empty when the folder cannot be determined.
    virtual QString path() = 0;
    // The folder downloads land in; empty when it cannot be determined.
    virtual QString downloads() = 0;
};

// The kinds of file the dialogs choose, each remembering its own folder.
enum class file_kind { timing, capture, command_file, package };

// Where a dialog for a kind of file starts: the folder last used for that
// kind, in this run or an earlier one, while it is still there; before that
// the documents folder, or the downloads folder for packages (empty when that
// is unknown too).
QString start_folder(file_kind kind);
// The folder last used for a kind of file, or empty.
QString remembered_folder(file_kind kind);
// Remembers the folder of a file the user chose, for the next dialog of its
// kind, in this run and the next ones.
void remember_folder(file_kind kind, const QString& chosen_file);

class program_end {
public:
    virtual ~program_end() = default;
    // Ends the program at once: no window runs its closing steps.
    virtual void end_now() = 0;
};

file_dialogs& dialogs();
documents_folder& documents();
program_end& ending();

// Installed by tests; nullptr restores the real one.
void set_dialogs(file_dialogs* replacement);
void set_documents(documents_folder* replacement);
void set_ending(program_end* replacement);

}  // namespace desktop
