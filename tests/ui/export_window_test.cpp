// The export through the window: its save dialog, the channels and the statistics file the user
// chose, and what it does when it cannot or need not write.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLayout>
#include <QLineEdit>

#include "export_support.h"
#include "review_record.h"
#include "support/message_box_answerer.h"
#include "ui/save_dialog.h"

namespace {
struct ExportWindow : ::testing::Test {
    WindowFixture f;
    TfmMain& w = f.Window();
    DecimalSeparatorScope comma{u','};
    QString path = f.Folder().Path(QStringLiteral("out.csv"));

    void SetUp() override { RecordStopped(w, EvenTimes(60)); }

    // Exports through the dialog, answered with the name; the file's lines.
    QStringList Export() {
        SaveDialogAnswerer answer({path});
        acFileExportExecute(w);
        return ExportLines(f.Folder().Read(QStringLiteral("out.csv")));
    }
};
}  // namespace

// What the file holds for the markers and marks is the model's (csv_export_test); the window
// hands it the channels the list shows and writes the statistics only when the dialog asks.
TEST_F(ExportWindow, LeavesHiddenChannelsOutOfTheDataAndOfTheStatisticsAskedFor) {
    SetChannelVisible(w, 1, false);
    SetChannelVisible(w, 7, false);
    SetCursorIndex(w, 1);
    EXPECT_EQ(Export(), (QStringList{QString::fromUtf8("t\tax\taz\twx\twy\twz\tфx\tфz"),
                                     "1,000\t0,00\t0,00\t0,00\t-0,10\t0,00\t0,25\t123,46",
                                     "1,010\t9,81\t0,00\t1,00\t-0,10\t0,00\t1,25\t123,46"}));
    EXPECT_FALSE(QFile::exists(f.Folder().Path(QStringLiteral("out-stats.csv"))));

    QCheckBox* withStatistics = Child<QCheckBox>(w, "cbExportStatistics");
    EXPECT_GE(Child<TSaveDialog>(w, "sd")->layout()->indexOf(withStatistics), 0);
    withStatistics->setChecked(true);
    Export();
    const QStringList stats = ExportLines(f.Folder().Read(QStringLiteral("out-stats.csv")));
    ASSERT_EQ(stats.size(), 8);  // the titles and the seven visible channels
    EXPECT_EQ(stats[2].section(u'\t', 0, 1), "az\t2");  // over the span of the markers
}

TEST_F(ExportWindow, AsksInQtsOwnDialogThatAddsTheSuffixAndRemembersTheName) {
    SetCursorIndex(w, 0);
    // A name in a folder that is not there keeps the dialog open; cancelling writes nothing.
    SaveDialogAnswerer answer({f.Folder().Path(QStringLiteral("missing/out.csv")),
                               f.Folder().Path(QStringLiteral("first")), QString()});
    acFileExportExecute(w);
    acFileExportExecute(w);
    ASSERT_EQ(answer.seen().size(), 3);
    ASSERT_EQ(answer.boxes().size(), 1);
    EXPECT_TRUE(answer.boxes()[0].contains(f.Folder().Path(QStringLiteral("missing"))));
    const SaveDialogAnswerer::Seen& first = answer.seen()[0];
    EXPECT_FALSE(first.native);
    EXPECT_FALSE(first.confirmsOverwrite);
    EXPECT_EQ(first.suffix, "csv");
    EXPECT_EQ(first.filters, (QStringList{QString::fromUtf8("CSV-файлы (*.csv)"),
                                          QString::fromUtf8("Все файлы (*.*)")}));
    EXPECT_EQ(QDir(f.Folder().Root()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              (QStringList{"first.csv", "mirelvane.cfg"}));
    EXPECT_EQ(answer.seen()[2].directory, QDir(f.Folder().Root()).absolutePath());
    EXPECT_EQ(answer.seen()[2].typedName, "first.csv");
}

TEST_F(ExportWindow, KeepsTheTypedNameWhenTheUserChoosesAllFiles) {
    TSaveDialog* sd = Child<TSaveDialog>(w, "sd");
    sd->show();
    auto* name = sd->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    auto* types = sd->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    ASSERT_TRUE(name && types);
    QTest::keyClicks(name, QStringLiteral("data.csv"));
    QTest::keyClick(types, Qt::Key_Down);
    EXPECT_EQ(types->currentIndex(), 1);
    EXPECT_EQ(name->text(), "data.csv");
    sd->hide();
}

TEST_F(ExportWindow, SaysThereIsNoDataForAnEmptyRecordBeforeAskingForAName) {
    f.Folder().Write(QStringLiteral("out.csv"), "old");
    RecordStopped(w, EvenTimes(0));
    const MessageBoxAnswerer boxes;
    SaveDialogAnswerer dialog({path});
    acFileExportExecute(w);
    ASSERT_EQ(boxes.seen().size(), 1);
    EXPECT_EQ(boxes.seen()[0].title, QString::fromUtf8("Внимание"));
    EXPECT_EQ(boxes.seen()[0].text, QString::fromUtf8("Нет данных для экспорта."));
    EXPECT_TRUE(dialog.seen().isEmpty());
    EXPECT_EQ(f.Folder().Read(QStringLiteral("out.csv")), "old");
}

TEST_F(ExportWindow, KeepsTheOldFileWhenTheFolderIsReadOnly) {
    const QString folder = f.Folder().Path(QStringLiteral("locked"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString target = folder + QStringLiteral("/out.csv");
    f.Folder().Write(QStringLiteral("locked/out.csv"), "old content");
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0555), 0);
    QStringList boxes;
    {
        const UnprivilegedScope asUser;
        SaveDialogAnswerer answer({target});
        acFileExportExecute(w);
        boxes = answer.boxes();
    }
    ::chmod(QFile::encodeName(folder).constData(), 0755);
    EXPECT_EQ(
        boxes,
        // The system's reason, in the system's language.
        QStringList{QStringLiteral("Cannot create file \"%1\". %2.")
                        .arg(target, QString::fromLocal8Bit(std::strerror(EACCES)))});
    EXPECT_EQ(f.Folder().Read(QStringLiteral("locked/out.csv")), "old content");
}
