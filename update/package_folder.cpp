/*
 * Chooses the folder the update package's open dialog starts in. The program's own folder wins
 * when it is writable and outside the system folders; otherwise the last package's folder, then
 * the downloads folder, then the home folder. The shorter overloads fill in the remembered folder,
 * the downloads folder and the executable's folder.
 */
#include "update/package_folder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <array>

#include "desktop/desktop.h"

namespace update {

namespace {

constexpr std::array<const char*, 8> system_folders{"/usr", "/bin", "/sbin", "/lib", "/lib64", "/opt", "/snap", "/app"};

bool inside(const QString& path, const QString& folder)
{
    // Matching on folder + '/' keeps "/usrlocal" or "/optional" from counting as inside "/usr" or
    // "/opt".
    return path == folder || path.startsWith(folder + u'/');
}

}  // namespace

bool user_folder(const QString& folder)
{
    const QFileInfo info(folder);
    if (folder.isEmpty() || !info.isDir() || !info.isWritable()) {
        return false;
    }
    // The canonical path resolves symbolic links, so a link that leads into a system folder is
    // judged by where it leads.
    const QString path = info.canonicalFilePath();
    for (const char* system : system_folders) {
        if (inside(path, QString::fromLatin1(system))) {
            return false;
        }
    }
    return true;
}

QString package_dialog_folder(const QString& program_folder, const QString& last_folder, const QString& downloads)
{
    if (user_folder(program_folder)) {
        return program_folder;
    }
    // These fallbacks only need to exist as directories; writability and system folders are not
    // checked for them.
    if (!last_folder.isEmpty() && QFileInfo(last_folder).isDir()) {
        return last_folder;
    }
    if (!downloads.isEmpty() && QFileInfo(downloads).isDir()) {
        return downloads;
    }
    return QDir::homePath();
}

QString package_dialog_folder(const QString& program_folder)
{
    return package_dialog_folder(program_folder, desktop::remembered_folder(desktop::file_kind::package),
                                 desktop::documents().downloads());
}

QString package_dialog_folder()
{
    return package_dialog_folder(QCoreApplication::applicationDirPath());
}

void remember_package_folder(const QString& package)
{
    desktop::remember_folder(desktop::file_kind::package, package);
}

}  // namespace update
