// Where the open dialog for an update package starts.
#pragma once

#include <QString>

namespace update {

// Whether a folder belongs to the user: one they can write to, outside the
// folders a system keeps its installed programs in.
bool user_folder(const QString& folder);

// The program's own folder when that is a folder of the user's (a build or an
// unpacked copy, where the packages usually lie beside the program); for an
// installed program the folder of the last package chosen, else the user's
// downloads folder.
QString package_dialog_folder(const QString& program_folder, const QString& last_folder, const QString& downloads);

// The same with the folder remembered below (kept across runs) and the
// user's downloads folder;
// without a program folder, for this process's executable.
QString package_dialog_folder(const QString& program_folder);
QString package_dialog_folder();

// Remembers the folder of a package the user chose, for the next dialog.
void remember_package_folder(const QString& package);

}  // namespace update
