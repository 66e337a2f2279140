#include "model/run_list.h"

#include <gtest/gtest.h>

#include "app/settings.h"
#include "qt_printers.h"

namespace {
// `count` samples 0.01 s apart from `from` on. Runs are told apart by their start, which the
// record keeps exactly.
void Fill(tRecord& record, int count, double from) {
    const double values[kChannelCount] = {};
    for (int i = 0; i < count; ++i) record.Append(from + 0.01 * i, values);
}

void ExpectRun(const tRecord& record, int count, double from, int marks = 0) {
    ASSERT_EQ(record.Count(), count);
    EXPECT_EQ(record.Time(0), from);
    EXPECT_EQ(record.EventMarks().Count(), marks);
}
}  // namespace

// The window keeps one record; every run's samples and marks must survive being shown, hidden
// and shown again, whichever way they came in.
TEST(RunList, ShowingARunSwapsItsSamplesAndMarksIntoTheShownRecordAndBack) {
    tRecord shown;
    tRunList runs(shown);
    EXPECT_EQ(runs.AddShown(tRunInfo()), 0);  // a measurement fills the shown record
    Fill(shown, 3, 1);
    shown.EventMarks().Add(1.01, QStringLiteral("drop"));
    EXPECT_EQ(runs.AddShown(tRunInfo()), 1);
    EXPECT_TRUE(shown.IsEmpty());
    Fill(shown, 5, 2);
    tRecord read;  // a file read aside
    Fill(read, 7, 3);
    EXPECT_EQ(runs.Adopt(read, tRunInfo()), 2);
    EXPECT_TRUE(read.IsEmpty());
    EXPECT_EQ(&runs.Record(runs.Current()), &shown);
    ExpectRun(shown, 7, 3);

    runs.Show(0);
    ExpectRun(shown, 3, 1, 1);
    runs.Show(1);
    runs.Show(1);  // already shown: nothing moves
    ExpectRun(shown, 5, 2);
    ExpectRun(runs.Record(0), 3, 1, 1);
    ExpectRun(runs.Record(2), 7, 3);
    // The markers are counted in the run's own samples, not the shown one's.
    runs.SetMarkers(0, 2, 3);
    EXPECT_EQ(runs.Info(0).origin, 2);
    EXPECT_EQ(runs.Info(0).cursor, -1);
}

TEST(RunList, ClosingKeepsIdsAndShowsANeighbourOfTheShownRun) {
    tRecord shown;
    tRunList runs(shown);
    for (int r = 0; r < 4; ++r) {
        runs.AddShown(tRunInfo());
        Fill(shown, 2 + r, r);
    }
    const int lastId = runs.Info(3).id;
    runs.Show(2);
    runs.Close(0);  // before the shown one: indices move down, the shown run stays
    EXPECT_EQ(runs.Current(), 1);
    ExpectRun(shown, 4, 2);
    EXPECT_EQ(runs.IndexOf(lastId), 2);
    runs.Close(1);  // the shown one: the run before it is shown
    EXPECT_EQ(runs.Current(), 0);
    ExpectRun(shown, 3, 1);
    runs.Close(0);  // the first and shown: the one after it
    EXPECT_EQ(runs.Info(runs.Current()).id, lastId);
    ExpectRun(shown, 5, 3);
    runs.Close(0);
    EXPECT_EQ(runs.Current(), -1);
    EXPECT_EQ(runs.MemoryBytes(), 0);
    runs.AddShown(tRunInfo());
    EXPECT_GT(runs.Info(0).id, lastId);  // ids are not reused
}

// Memory goes back only from runs nobody looks at: not the shown one, nor one laid over it.
TEST(RunList, RunsToCloseAreTheFirstAddedOfThoseNeitherShownNorOverlaid) {
    tRecord shown;
    tRunList runs(shown);
    for (int r = 0; r < 4; ++r) {
        runs.AddShown(tRunInfo());
        Fill(shown, 1, r);
    }
    const qint64 run = runs.Record(0).CapacityBytes();
    ASSERT_GT(run, 0);
    EXPECT_EQ(runs.MemoryBytes(), 4 * run);
    runs.SetOverlaid(1, true);  // run 3 is shown
    EXPECT_EQ(runs.RunsToClose(4 * run), std::vector<int>());
    EXPECT_EQ(runs.RunsToClose(4 * run - 1), std::vector<int>({0}));
    EXPECT_EQ(runs.RunsToClose(0), std::vector<int>({0, 2}));
    runs.Show(0);
    EXPECT_EQ(runs.RunsToClose(0), std::vector<int>({2, 3}));
}

TEST(RunList, AlignmentFallsBackToTheStartWithoutOriginOrMark) {
    tRecord record;
    EXPECT_EQ(AlignmentTime(record, tAlignment::FirstMark, 0), 0);
    Fill(record, 200, 2.0);
    EXPECT_DOUBLE_EQ(AlignmentTime(record, tAlignment::Start, 100), 2.0);
    EXPECT_DOUBLE_EQ(AlignmentTime(record, tAlignment::Origin, 100), 3.0);
    EXPECT_DOUBLE_EQ(AlignmentTime(record, tAlignment::Origin, 200), 2.0);
    EXPECT_DOUBLE_EQ(AlignmentTime(record, tAlignment::FirstMark, 100), 2.0);
    record.EventMarks().Add(5.5, QStringLiteral("b"));
    record.EventMarks().Add(3.25, QStringLiteral("a"));  // marked later, earlier on the record
    EXPECT_DOUBLE_EQ(AlignmentTime(record, tAlignment::FirstMark, 100), 3.25);
}

TEST(RunList, TheMemoryLimitIsAQuarterOfTheMachineUnlessSet) {
    tSettings settings;
    EXPECT_EQ(RunsMemoryLimitBytes(settings), qint64(DefaultRunsMemoryMB()) << 20);
    settings.SetSettingByName(QStringLiteral("RunsMemoryMB"), QStringLiteral("3000000"));
    EXPECT_EQ(RunsMemoryLimitBytes(settings), qint64(3000000) << 20);
}
