// The real file dialog as the windows set it up: a pattern lists matching
// files and is never offered as a name, a proposed name is offered, and the
// start folder is a folder, not a name to save under.
#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>
#include <QTreeView>

#include <gtest/gtest.h>

#include <memory>

#include "adjust/main_window.h"
#include "desktop/desktop.h"
#include "support/doubles.h"
#include "support/virtual_unit.h"
#include "translations/language.h"
#include "update/package_folder.h"

namespace {

class file_dialog_setup : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        for (const char* name : {"zova3_syc1.bin", "zova3_syc2.bin", "other.bin", "capture.bmp"}) {
            QFile f(folder.filePath(QString::fromUtf8(name)));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
    }
    // The dialog's own widgets, as the user sees them (not the desktop's native one).
    static QString name_field(QFileDialog& d)
    {
        return d.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text();
    }
    static QStringList listed(QFileDialog& d)
    {
        auto* view = d.findChild<QTreeView*>(QStringLiteral("treeView"));
        QStringList names;
        QAbstractItemModel* model = view->model();
        const QModelIndex root = view->rootIndex();
        for (int row = 0; row < model->rowCount(root); ++row) {
            names << model->index(row, 0, root).data().toString();
        }
        names.sort();
        return names;
    }
    QFileDialog& prepared(const desktop::file_request& r, bool save)
    {
        dialog.setOption(QFileDialog::DontUseNativeDialog, true);
        desktop::prepare_dialog(dialog, r, save);
        dialog.setViewMode(QFileDialog::Detail);
        dialog.show();
        return dialog;
    }

    QTemporaryDir folder;
    QFileDialog dialog;
};

TEST_F(file_dialog_setup, a_pattern_lists_the_matching_files_and_leaves_the_name_empty)
{
    QFileDialog& d = prepared({QStringLiteral("save"), folder.path(), QStringLiteral("zova3_syc*.bin"), {}}, true);
    EXPECT_EQ(QDir(d.directory()).canonicalPath(), QDir(folder.path()).canonicalPath());
    EXPECT_EQ(d.nameFilters(), QStringList{QStringLiteral("zova3_syc*.bin")});
    EXPECT_EQ(name_field(d), QString());
    QTRY_COMPARE(listed(d), (QStringList{"zova3_syc1.bin", "zova3_syc2.bin"}));
    EXPECT_TRUE(d.testOption(QFileDialog::DontConfirmOverwrite));  // the windows ask in their own words
    EXPECT_EQ(d.acceptMode(), QFileDialog::AcceptSave);
}

TEST_F(file_dialog_setup, a_pattern_beside_a_filter_is_no_name_either)
{
    QFileDialog& d =
        prepared({QStringLiteral("open"), folder.path(), QStringLiteral("*.bmp"), QStringLiteral("*.bmp")}, false);
    EXPECT_EQ(name_field(d), QString());
    QTRY_COMPARE(listed(d), QStringList{"capture.bmp"});
    EXPECT_EQ(d.acceptMode(), QFileDialog::AcceptOpen);
}

TEST_F(file_dialog_setup, a_proposed_name_is_offered_in_the_start_folder)
{
    QFileDialog& d = prepared(
        {QStringLiteral("save"), folder.path(), QStringLiteral("capture.bmp"), QStringLiteral("BMP (*.bmp)")}, true);
    EXPECT_EQ(QDir(d.directory()).canonicalPath(), QDir(folder.path()).canonicalPath());
    EXPECT_EQ(name_field(d), QStringLiteral("capture.bmp"));
}

TEST_F(file_dialog_setup, a_start_folder_without_a_name_is_not_offered_as_one)
{
    QFileDialog& d = prepared({QStringLiteral("save"), folder.path(), {}, {}}, true);
    EXPECT_EQ(QDir(d.directory()).canonicalPath(), QDir(folder.path()).canonicalPath());
    EXPECT_EQ(name_field(d), QString());
}

// The question comes only for a file that is there, and names it.
TEST(replace_question, asked_only_for_a_file_that_is_there)
{
    QTemporaryDir folder;
    testing_support::desktop_doubles doubles;
    const QString path = folder.filePath(QStringLiteral("zova3_syc1.bin"));
    EXPECT_TRUE(desktop::may_replace(path));
    EXPECT_TRUE(doubles.dialogs.questions.empty());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    for (const bool answer : {false, true}) {
        doubles.dialogs.replace_answer = answer;
        EXPECT_EQ(desktop::may_replace(path), answer);
    }
    ASSERT_EQ(doubles.dialogs.questions.size(), 2u);
    EXPECT_EQ(doubles.dialogs.questions[0].second,
              QStringLiteral("zova3_syc1.bin は既に存在します。\n置き換えますか?"));
}

// Under a Japanese desktop the parts of the dialogs Qt draws itself speak
// Japanese too, from Qt's own translations; an English desktop keeps them
// English.
TEST(qt_translation, the_dialogs_own_words_follow_the_windows_language)
{
    EXPECT_EQ(language::qt_translator_for(QStringLiteral("en")), nullptr);
    EXPECT_EQ(language::qt_translator_for(QString()), nullptr);
    std::unique_ptr<QTranslator> japanese = language::qt_translator_for(QStringLiteral("ja"));
    ASSERT_NE(japanese, nullptr) << "Qt's translations (qt6-translations-l10n) are not installed";
    QCoreApplication::installTranslator(japanese.get());
    {
        QFileDialog dialog;
        dialog.setOption(QFileDialog::DontUseNativeDialog, true);
        desktop::prepare_dialog(dialog, {QStringLiteral("open"), QDir::tempPath(), {}, {}}, false);
        EXPECT_EQ(dialog.findChild<QLabel*>(QStringLiteral("lookInLabel"))->text(), QStringLiteral("アドレス:"));
        EXPECT_EQ(dialog.findChild<QLabel*>(QStringLiteral("fileNameLabel"))->text(),
                  QStringLiteral("ファイル名(&N):"));
        QMessageBox box;
        desktop::prepare_message(box, QMessageBox::Question, QStringLiteral("上書きの確認"), QStringLiteral("?"));
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        EXPECT_EQ(box.button(QMessageBox::Yes)->text(), QStringLiteral("はい(&Y)"));
        EXPECT_EQ(box.button(QMessageBox::No)->text(), QStringLiteral("いいえ(&N)"));
    }
    QCoreApplication::removeTranslator(japanese.get());

    // The windows' language decides: their source language when nothing was
    // chosen for them, and English means Qt's own words.
    auto& app = *QCoreApplication::instance();
    EXPECT_EQ(language::install_qt(app, QStringLiteral("en"), language::source::japanese), QString());
    EXPECT_EQ(language::install_qt(app, QString(), language::source::english), QString());
    EXPECT_EQ(language::install_qt(app, QString(), language::source::japanese), QStringLiteral("ja"));
    for (QTranslator* installed : app.findChildren<QTranslator*>(Qt::FindDirectChildrenOnly)) {
        QCoreApplication::removeTranslator(installed);
        delete installed;
    }
}

// The replace question's box is as wide as its title needs, so the window
// manager has no reason to cut it, whatever the length of the question.
TEST(replace_question, the_title_fits)
{
    for (const QString& title : {QStringLiteral("上書きの確認"), QStringLiteral("Confirm Replace")}) {
        QMessageBox box;
        desktop::prepare_message(box, QMessageBox::Question, title, QStringLiteral("a.bin?"));
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.show();
        EXPECT_GE(box.width(), QFontMetrics(box.font()).horizontalAdvance(title) + 150) << title.toStdString();
        EXPECT_EQ(box.windowTitle(), title);
    }
}

// Each kind of file has its own start folder: the documents folder (the
// downloads folder for packages) until a file of that kind is chosen, then
// that file's folder, kept in the user's configuration for the next run.
TEST(start_folders, each_kind_remembers_its_own_folder_across_runs)
{
    QTemporaryDir documents, downloads, places;
    ASSERT_TRUE(documents.isValid() && downloads.isValid() && places.isValid());
    testing_support::desktop_doubles doubles(documents.path());
    doubles.documents.downloads_folder = downloads.path();
    using desktop::file_kind;
    struct kind_case {
        file_kind kind;
        QString before;
        const char* folder;
    };
    const kind_case cases[] = {
        {file_kind::timing, documents.path(), "timing"},
        {file_kind::capture, documents.path(), "capture"},
        {file_kind::command_file, documents.path(), "commands"},
        {file_kind::package, downloads.path(), "packages"},
    };
    for (const kind_case& c : cases) {
        EXPECT_EQ(desktop::start_folder(c.kind), c.before) << c.folder;
        ASSERT_TRUE(QDir(places.path()).mkdir(QString::fromLatin1(c.folder)));
    }
    for (const kind_case& c : cases) {
        desktop::remember_folder(c.kind, places.filePath(QString::fromLatin1(c.folder)) + QStringLiteral("/x.bin"));
    }
    for (const kind_case& c : cases) {
        EXPECT_EQ(desktop::start_folder(c.kind), places.filePath(QString::fromLatin1(c.folder))) << c.folder;
    }

    // The memory is in the configuration folder, not in the program: with
    // another configuration folder the dialogs start afresh, and the first
    // one's brings them back, as a new run would find it.
    {
        testing_support::config_folder other;
        for (const kind_case& c : cases) {
            EXPECT_EQ(desktop::start_folder(c.kind), c.before) << c.folder;
        }
    }
    EXPECT_TRUE(QFile::exists(doubles.config.folder.filePath(QStringLiteral("zova3/dialog-folders.conf"))));
    EXPECT_EQ(desktop::start_folder(file_kind::capture), places.filePath(QStringLiteral("capture")));

    // A folder removed since is passed over.
    ASSERT_TRUE(QDir(places.filePath(QStringLiteral("capture"))).removeRecursively());
    EXPECT_EQ(desktop::start_folder(file_kind::capture), documents.path());
    EXPECT_EQ(desktop::start_folder(file_kind::timing), places.filePath(QStringLiteral("timing")));
}

// vsupdate installed starts in the downloads folder, then where the last
// package was, in a later run too.
TEST(start_folders, packages_start_in_the_downloads_folder_then_the_last_one)
{
    QTemporaryDir documents, downloads, packages;
    testing_support::desktop_doubles doubles(documents.path());
    doubles.documents.downloads_folder = downloads.path();
    EXPECT_EQ(update::package_dialog_folder(QStringLiteral("/usr/bin")), downloads.path());
    update::remember_package_folder(packages.filePath(QStringLiteral("update.z3b")));
    EXPECT_EQ(update::package_dialog_folder(QStringLiteral("/usr/bin")), packages.path());
    EXPECT_EQ(desktop::remembered_folder(desktop::file_kind::package), packages.path());
}

class window_start_folders : public testing_support::virtual_unit_test {
protected:
    void SetUp() override
    {
        virtual_unit_test::SetUp();
        ASSERT_TRUE(documents.isValid() && elsewhere.isValid());
    }
    QTemporaryDir documents, elsewhere;
    testing_support::desktop_doubles doubles{documents.path()};
};

// vsadjust's command-file dialog starts in the documents folder, then in the
// folder of the last command file chosen.
TEST_F(window_start_folders, the_command_file_dialog_starts_where_the_last_one_was)
{
    adjust::Form1 form;
    doubles.dialogs.answers = {elsewhere.filePath(QStringLiteral("missing.bin")), QString()};
    QTest::mouseClick(form.Command10, Qt::LeftButton);
    QTest::mouseClick(form.Command10, Qt::LeftButton);
    ASSERT_EQ(doubles.dialogs.requests.size(), 2u);
    EXPECT_EQ(doubles.dialogs.requests[0].start_folder, documents.path());
    EXPECT_EQ(doubles.dialogs.requests[1].start_folder, elsewhere.path());
    EXPECT_EQ(desktop::start_folder(desktop::file_kind::timing), documents.path());
}

}  // namespace
