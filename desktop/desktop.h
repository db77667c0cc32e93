// Desktop services the windows need, behind small seams so that tests run
// without a display, a human or a real file system dialog.
#pragma once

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
};

// Sets up a file dialog as request asks (the real dialogs use this).
void prepare_dialog(QFileDialog& dialog, const file_request& request, bool save);

// Whether a save may go to path: yes when no file is there, otherwise the
// user's answer to the question whether to replace it.
bool may_replace(const QString& path);

class documents_folder {
public:
    virtual ~documents_folder() = default;
    // Empty when the folder cannot be determined.
    virtual QString path() = 0;
};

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
