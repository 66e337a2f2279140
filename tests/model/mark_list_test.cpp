// What the list of event marks and the label dialog show: a mark's row, the labels used last and
// the choices the dialog starts with.
#include "model/mark_list.h"

#include <gtest/gtest.h>

#include "app/format_settings.h"
#include "qt_printers.h"

TEST(MarkList, ARowIsTheTimeInTheUsersFormatAndTheLabel) {
    const QChar saved = FormatSettings().DecimalSeparator;
    FormatSettings().DecimalSeparator = u',';
    EXPECT_EQ(MarkListText({3, 12.3456, QStringLiteral("walk starts")}),
              QStringLiteral("12,346  walk starts"));
    EXPECT_EQ(MarkListText({4, -0.0004, QStringLiteral("4")}), QStringLiteral("0,000  4"));
    FormatSettings().DecimalSeparator = saved;
}

TEST(MarkList, TheLabelUsedLastComesFirstOnceAndTheOldestFallOff) {
    EXPECT_EQ(ParseRecentMarkLabels(QStringLiteral("\ta\t\tb\t")), (QStringList{"a", "b"}));
    QString setting;
    for (int i = 0; i < kRecentMarkLabels + 2; ++i)
        setting = RememberMarkLabel(setting, QStringLiteral("l%1").arg(i));
    QStringList recent = ParseRecentMarkLabels(setting);
    ASSERT_EQ(recent.size(), kRecentMarkLabels);
    EXPECT_EQ(recent.first(), QStringLiteral("l11"));
    EXPECT_EQ(recent.last(), QStringLiteral("l2"));
    // A label used again moves to the front instead of taking a second place.
    recent = ParseRecentMarkLabels(RememberMarkLabel(setting, QStringLiteral("l5")));
    EXPECT_EQ(recent.size(), kRecentMarkLabels);
    EXPECT_EQ(recent.count(QStringLiteral("l5")), 1);
    EXPECT_EQ(recent.first(), QStringLiteral("l5"));
    EXPECT_EQ(RememberMarkLabel(setting, QString()), setting);
    // A setting written by hand with more labels than are offered gives the newest only.
    EXPECT_EQ(ParseRecentMarkLabels(setting + QStringLiteral("\tx\ty")).size(), kRecentMarkLabels);
}

TEST(MarkList, TheDialogStartsWithTheMarksOwnLabelAndNeverWithItsNumber) {
    const tEventMark numbered{7, 1.0, QStringLiteral("7")};
    const tEventMark labelled{8, 2.0, QStringLiteral("drop")};
    // A label that reads like another mark's number is the user's own.
    const tEventMark digits{9, 3.0, QStringLiteral("7")};
    EXPECT_EQ(EditableMarkLabel(&numbered, 7), QString());
    EXPECT_EQ(EditableMarkLabel(&labelled, 8), QStringLiteral("drop"));
    EXPECT_EQ(EditableMarkLabel(&digits, 9), QStringLiteral("7"));
    // Not on the record yet: made before the first sample came.
    EXPECT_EQ(EditableMarkLabel(nullptr, 1), QString());

    const QStringList recent{"a", "drop", "b"};
    EXPECT_EQ(MarkLabelChoices(recent, QStringLiteral("drop")), (QStringList{"drop", "a", "b"}));
    EXPECT_EQ(MarkLabelChoices(recent, QString()), (QStringList{"", "a", "drop", "b"}));
}
