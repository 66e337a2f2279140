#include <gtest/gtest.h>

#include <QDateTime>

#include "model/journal_folder.h"
#include "model/record_journal.h"
#include "support/temp_folder.h"

namespace {
QByteArray Header(const char* start) { return QByteArray("#mvrec 1\r\n#start ") + start + "\r\n"; }
}  // namespace

// A recorder names its journals after --name, so a name says nothing of a journal's age; and a
// journal that another program is still writing is never taken.
TEST(JournalFolder, PrunesByStartTimeAndNeverAJournalBeingWritten) {
    TempFolder folder;
    folder.Write(QStringLiteral("a-session.mvrec"), Header("2026-03-01T10:00:00.000"));
    folder.Write(QStringLiteral("b-session.mvrec"), Header("2026-01-01T10:00:00.000"));
    folder.Write(QStringLiteral("z-session.mvrec"), Header("2026-02-01T10:00:00.000"));
    QString error;
    const QDateTime old = QDateTime::fromString(QStringLiteral("2025-01-01T00:00:00"), Qt::ISODate);
    auto live = tRecordJournal::Create(folder.Root(), old, Header("2025-01-01T00:00:00.000"), error);
    ASSERT_TRUE(live) << error.toStdString();
    EXPECT_TRUE(JournalInUse(live->Path()));
    EXPECT_FALSE(JournalInUse(folder.Path(QStringLiteral("a-session.mvrec"))));
    // Growing, without its stop line, and still no crash to offer.
    EXPECT_EQ(FindCrashedJournal(folder.Root()), folder.Path(QStringLiteral("a-session.mvrec")));

    PruneJournals(folder.Root(), 2, folder.Path(QStringLiteral("a-session.mvrec")));
    QStringList left = JournalsOf(folder.Root());
    EXPECT_EQ(left, QStringList({folder.Path(QStringLiteral("2025-01-01_00-00-00.mvrec")),
                                 folder.Path(QStringLiteral("a-session.mvrec"))}));

    live.reset();
    EXPECT_FALSE(JournalInUse(folder.Path(QStringLiteral("2025-01-01_00-00-00.mvrec"))));
    PruneJournals(folder.Root(), 1, folder.Path(QStringLiteral("a-session.mvrec")));
    EXPECT_EQ(JournalsOf(folder.Root()), QStringList({folder.Path(QStringLiteral("a-session.mvrec"))}));
}

TEST(JournalFolder, ATimeWithoutAHeaderComesFromTheNameOrTheFile) {
    TempFolder folder;
    const QString named = folder.Write(QStringLiteral("2026-01-02_03-04-05.mvrec"), "garbage\r\n");
    EXPECT_EQ(JournalStartTime(named),
              QDateTime::fromString(QStringLiteral("2026-01-02T03:04:05"), Qt::ISODate));
    const QString other = folder.Write(QStringLiteral("trial.mvrec"), "#mvrec 1\r\n#start nonsense\r\n");
    EXPECT_TRUE(JournalStartTime(other).isValid());
}
