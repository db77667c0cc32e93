/*
 * Tests how the package dialog picks its starting folder and remembers it. A program outside
 * system folders starts in its own folder; an installed one starts in the last package's folder if
 * it still exists, else the downloads folder, else home. Remembering a chosen package stores its
 * folder for later calls.
 */
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "update/package_folder.h"

namespace {

// One scenario: the program's folder, the last package folder, the downloads folder, and the
// folder expected first.
struct folder_case {
    const char* what;
    QString program;
    QString last;
    QString downloads;
    QString expected;
};

TEST(package_folder, installed_programs_start_where_the_user_keeps_packages)
{
    QTemporaryDir build, last, downloads, links;
    ASSERT_TRUE(build.isValid() && last.isValid() && downloads.isValid() && links.isValid());
    const QString link_to_system = links.filePath("bin");
    // A link to /usr/bin checks that system folders are recognised after links are resolved.
    ASSERT_TRUE(QFile::link("/usr/bin", link_to_system));
    // A path inside an existing folder that is never created.
    const QString gone = last.filePath("removed-since");

    // An empty program folder is handled like an installed program and falls to the last package's
    // folder.
    const std::vector<folder_case> cases{
        {"a build tree is the user's", build.path(), last.path(), downloads.path(), build.path()},
        {"installed: the last package's folder", "/usr/bin", last.path(), downloads.path(), last.path()},
        {"installed under /usr/local, nothing chosen yet", "/usr/local/bin", "", downloads.path(), downloads.path()},
        {"a link into a system folder is a system folder", link_to_system, "", downloads.path(), downloads.path()},
        {"a last folder that is gone", "/usr/bin", gone, downloads.path(), downloads.path()},
        {"no downloads folder", "/usr/bin", "", downloads.filePath("missing"), QDir::homePath()},
        {"program folder unknown", "", last.path(), downloads.path(), last.path()},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(update::package_dialog_folder(c.program, c.last, c.downloads), c.expected) << c.what;
    }
}

TEST(package_folder, remembers_the_folder_of_the_package_chosen)
{
    QTemporaryDir first, second;
    ASSERT_TRUE(first.isValid() && second.isValid());
    // The folder of the chosen file is stored, not the file itself, and the next call sees it.
    update::remember_package_folder(first.filePath("update.z3b"));
    EXPECT_EQ(update::package_dialog_folder("/usr/bin"), first.path());
    update::remember_package_folder(second.filePath("other.z3b"));
    EXPECT_EQ(update::package_dialog_folder("/usr/bin"), second.path());
    // A build tree still starts in its own folder.
    EXPECT_EQ(update::package_dialog_folder(), QCoreApplication::applicationDirPath());
}

}  // namespace
