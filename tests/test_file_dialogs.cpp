// The real file dialog as the windows set it up: a pattern lists matching
// files and is never offered as a name, a proposed name is offered, and the
// start folder is a folder, not a name to save under.
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

#include "desktop/desktop.h"
#include "support/doubles.h"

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

}  // namespace
