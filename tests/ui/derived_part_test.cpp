// The derived channels in the window: their page, their rows in the value table, their columns in
// the export, the dialog that refuses a bad formula, and their setting across a restart. The
// values themselves are the model's (tests/analysis).
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <cmath>

#include "app/settings.h"
#include "export_support.h"
#include "language_fixture.h"
#include "review_record.h"
#include "ui/derived_dialog.h"
#include "ui/derived_part.h"
#include "ui/value_list_editor.h"

namespace {
tDerivedDef Formula(const char* name, const char* formula, const char* unit = "") {
    tDerivedDef def;
    def.kind = tDerivedDef::Formula;
    def.name = QString::fromLatin1(name);
    def.formula = QString::fromLatin1(formula);
    def.unit = QString::fromUtf8(unit);
    def.colour = 0x123456;
    return def;
}

tDerivedDef BuiltIn(tDerivedDef::Kind kind) { return tDerivedChannels::BuiltIns()[kind]; }

QStringList DefinitionNames(const tDerivedChannels& derived) {
    QStringList names;
    for (const tDerivedDef& def : derived.Definitions()) names << def.name;
    return names;
}

bool PageShown(TfmMain& w) {
    const QTabWidget* pages = Child<QTabWidget>(w, "pcChart");
    return pages->isTabVisible(pages->indexOf(Child<QWidget>(w, "tsDerived")));
}

QString Row(TfmMain& w, const QString& key) {
    return Child<TValueListEditor>(w, "vleData")->Value(key);
}
}  // namespace

// Sample i of the review record has ax = 9.81 i, ay = -4.905 and az = 0.
TEST(DerivedChannels, AreDrawnListedAtTheCursorAndExportedAfterTheNine) {
    WindowFixture f;
    TfmMain& w = f.Window();
    DecimalSeparatorScope comma{u','};
    RecordStopped(w, EvenTimes(20));
    EXPECT_FALSE(PageShown(w));
    TDerivedPart& part = w.DerivedPart();
    ASSERT_TRUE(part.SetDefinitions({BuiltIn(tDerivedDef::AccMagnitude),
                                     Formula("axy", "sqrt(ax^2+ay^2)", "m/s²"),
                                     Formula("inv", "1/az")})
                    .Ok());

    TChart* chart = Child<TChart>(w, "chDerived");
    ASSERT_EQ(chart->SeriesCount(), 3);
    EXPECT_TRUE(PageShown(w));
    EXPECT_EQ(chart->LegendTexts().value(1), QStringLiteral("axy, m/s²"));
    EXPECT_EQ(SeriesSampleCount(chart->Series(0)), 20);

    SetCursorIndex(w, 3);
    EXPECT_EQ(Row(w, QStringLiteral("axy, m/s²")), QStringLiteral("29,84"));
    EXPECT_EQ(Row(w, part.RowKey(0)), QStringLiteral("29,84"));  // |a| with az = 0
    EXPECT_EQ(Row(w, QStringLiteral("inv")), QString());           // 1/0 is a gap, not a number
    // The time rows stay where they were, the channels' rows follow them.
    const TValueListEditor* table = Child<TValueListEditor>(w, "vleData");
    EXPECT_EQ(table->FindRow(TimeSpanRowKey()) + 1, table->FindRow(part.RowKey(0)));

    // A click on the Derived page moves the cursor as on any page.
    f.Show();
    Child<QTabWidget>(w, "pcChart")->setCurrentWidget(Child<QWidget>(w, "tsDerived"));
    chart->BottomAxis()->setRange(0.95, 1.25);
    ClickAtTime(chart, 1.1);
    EXPECT_EQ(CursorIndex(w), 10);
    EXPECT_EQ(Row(w, QStringLiteral("axy, m/s²")), QStringLiteral("98,22"));

    ResetReview(w);
    SaveDialogAnswerer answer({f.Folder().Path(QStringLiteral("out.csv"))});
    acFileExportExecute(w);
    const QStringList lines = ExportLines(f.Folder().Read(QStringLiteral("out.csv")));
    ASSERT_EQ(lines.size(), 21);
    const QStringList header = lines[0].split(u'\t');
    ASSERT_EQ(header.size(), 13);
    EXPECT_EQ(header.mid(10), (QStringList{QStringLiteral("|a|"), QStringLiteral("axy"),
                                           QStringLiteral("inv")}));
    const QStringList row = lines[4].split(u'\t');
    EXPECT_NEAR(FieldNumber(row[11]), std::hypot(9.81 * 3, 4.905), 0.01);
    EXPECT_EQ(row[12], QString());

    // Off again: no page, no rows, no columns.
    ASSERT_TRUE(part.SetDefinitions({}).Ok());
    EXPECT_FALSE(PageShown(w));
    EXPECT_EQ(chart->SeriesCount(), 0);
    EXPECT_EQ(table->FindRow(QStringLiteral("axy, m/s²")), -1);
}

// The drain step brings the values up before the charts and the table show the new samples.
TEST(DerivedChannels, FollowTheMeasurementOnEachDrainStepAndCoverTheRecordAtStop) {
    BallsimProcess ball({QStringLiteral("--speed"), QStringLiteral("4")});
    ASSERT_TRUE(ball.IsRunning());
    WindowFixture f(WindowFixture::PortSettings(ball.Path()));
    TfmMain& w = f.Window();
    ASSERT_TRUE(w.DerivedPart().SetDefinitions({BuiltIn(tDerivedDef::AccMagnitude)}).Ok());
    f.ConnectAndStart();
    Child<QTabWidget>(w, "pcChart")->setCurrentWidget(Child<QWidget>(w, "tsDerived"));
    const TChartSeries* series = Child<TChart>(w, "chDerived")->Series(0);
    const QString key = w.DerivedPart().RowKey(0);
    // Chunks reach the record only in a drain step, so between steps the row shows the last
    // sample's |a|.
    int checked = 0;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const tRecord& record = RecordOf(w);
            const int last = record.Count() - 1;
            if (last < 0) return false;
            EXPECT_EQ(SeriesSampleCount(series), record.Count());
            const double shown = FieldNumber(Row(w, key));
            EXPECT_NEAR(shown, std::hypot(record.Value(0, last), record.Value(1, last),
                                          record.Value(2, last)),
                        0.006);
            return ++checked > 5 && last > 50;
        },
        20000));
    w.UpdateActions();
    Action(w, "acDeviceStop")->trigger();
    ASSERT_FALSE(w.IsMeasuring());
    EXPECT_EQ(w.Derived().Computed(), RecordOf(w).Count());
    EXPECT_EQ(SeriesSampleCount(series), RecordOf(w).Count());
}

TEST(DerivedChannels, ADialogWithABadFormulaStaysOpenAtTheFaultAndChangesNothing) {
    WindowFixture f;
    TfmMain& w = f.Window();
    RecordStopped(w, EvenTimes(10));
    ASSERT_TRUE(w.DerivedPart().SetDefinitions({BuiltIn(tDerivedDef::RateMagnitude)}).Ok());
    const std::unique_ptr<TfmDerived> dialog = w.DerivedPart().MakeDialog(&w);
    dialog->AddChannel(tDerivedDef::Formula);
    Child<QLineEdit>(*dialog, "edName")->setText(QStringLiteral("g2"));
    QLineEdit* formula = Child<QLineEdit>(*dialog, "edFormula");
    formula->setText(QStringLiteral("ax + nope"));
    formula->setCursorPosition(0);
    dialog->accept();

    EXPECT_NE(dialog->result(), QDialog::Accepted);
    const QLabel* error = Child<QLabel>(*dialog, "lbError");
    EXPECT_FALSE(error->isHidden());
    EXPECT_TRUE(error->text().startsWith(QStringLiteral("g2"))) << error->text().toStdString();
    EXPECT_TRUE(error->text().contains(QStringLiteral("nope")));
    EXPECT_EQ(formula->cursorPosition(), 5);
    EXPECT_TRUE(error->text().contains(QStringLiteral(" 6")));  // the 6th character, for a user
    EXPECT_EQ(DefinitionNames(w.Derived()), QStringList{QStringLiteral("|ω|")});
    EXPECT_EQ(Child<TChart>(w, "chDerived")->SeriesCount(), 1);

    formula->setText(QStringLiteral("ax * 2"));
    dialog->accept();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(DefinitionNames(w.Derived()), (QStringList{QStringLiteral("|ω|"), QStringLiteral("g2")}));
}

TEST(DerivedChannels, SurviveARestartThroughTheSettingsAndLoseOnlyABadEntry) {
    WindowFixture f;
    const QString program = f.Folder().Path(QStringLiteral("mirelvane"));
    tDerivedDef smooth;
    smooth.kind = tDerivedDef::Smoothed;
    smooth.name = QStringLiteral("sax");
    smooth.source = QStringLiteral("ax");
    smooth.cutoff = 2.5;
    smooth.colour = 0xABCDEF;
    ASSERT_TRUE(f.Window()
                    .DerivedPart()
                    .SetDefinitions({BuiltIn(tDerivedDef::Speed), smooth, Formula("twice", "2*sax")})
                    .Ok());
    const QVector<tDerivedDef> saved = f.Window().Derived().Definitions();
    f.Close();

    {
        TfmMain w(program);
        EXPECT_EQ(w.Derived().Definitions(), saved);
        EXPECT_EQ(Child<TChart>(w, "chDerived")->SeriesCount(), 3);
        EXPECT_TRUE(PageShown(w));
    }

    // A hand-edited setting whose smoothed channel lost its source: that entry and the formula
    // that used it go, the speed stays.
    tSettings settings;
    settings.Load(program + QStringLiteral(".cfg"));
    settings.SetSettingByName(QStringLiteral("DerivedChannels"),
                              settings.GetSettingByName(QStringLiteral("DerivedChannels"))
                                  .replace(QStringLiteral("\"ax\""), QStringLiteral("\"nothing\"")));
    settings.Save();
    TfmMain w(program);
    EXPECT_EQ(DefinitionNames(w.Derived()), QStringList{QStringLiteral("|v|")});
}

// A language brings its own rows into the value table and its own unit symbols.
TEST(DerivedChannels, KeepTheirPageAndRowsThroughALanguageChange) {
    LanguageWindow f("LanguageID=1033\r\nDerivedChannels=" +
                     SaveDerivedDefinitions({BuiltIn(tDerivedDef::AccMagnitude)}).toUtf8() + "\r\n");
    f.Ship("english.lng");
    TfmMain& w = f.Build();
    const QTabWidget* pages = Child<QTabWidget>(w, "pcChart");
    const int page = pages->indexOf(Child<QWidget>(w, "tsDerived"));
    const TValueListEditor* table = Child<TValueListEditor>(w, "vleData");
    const QString english = w.DerivedPart().RowKey(0);
    EXPECT_EQ(pages->tabText(page), QStringLiteral("Derived"));
    EXPECT_EQ(table->FindRow(english), 12);
    EXPECT_EQ(Child<TChart>(w, "chDerived")->LegendTexts(), QStringList{english});

    w.ApplyLanguage(f.Manager().LanguageIndexOf(kLangRussian));
    const QString russian = w.DerivedPart().RowKey(0);
    EXPECT_NE(russian, english);
    EXPECT_EQ(pages->tabText(page), QStringLiteral("Производные"));
    EXPECT_EQ(table->RowCount(), 13);
    EXPECT_EQ(table->FindRow(russian), 12);
    EXPECT_EQ(Child<TChart>(w, "chDerived")->LegendTexts(), QStringList{russian});
}

// The dialog's rows and the model's list: built-ins first in their own order, so that a user's
// channel may use any of them, and a refused definition traced back to its row.
TEST(DerivedChoice, OrdersBuiltInsFirstAndTracesARefusedDefinitionToItsRow) {
    const QVector<tDerivedDef> builtIns = tDerivedChannels::BuiltIns();
    tDerivedDef speed = builtIns[tDerivedDef::Speed];
    speed.colour = 0x010203;
    const tDerivedDef mine = Formula("f1", "2*vmag");
    tDerivedChoice choice = tDerivedChoice::Of({mine, speed, builtIns[tDerivedDef::LinearX]}, builtIns);
    const QVector<tDerivedDef> defs = choice.Definitions();
    ASSERT_EQ(defs.size(), 3);
    EXPECT_EQ(defs[0].kind, tDerivedDef::LinearX);
    EXPECT_EQ(defs[1].colour, 0x010203u);
    EXPECT_EQ(defs[2], mine);
    EXPECT_EQ(choice.UserIndex(1), -1);
    EXPECT_EQ(choice.UserIndex(2), 0);

    // New channels take free names and colours.
    const tDerivedDef next = choice.NewChannel(tDerivedDef::Formula);
    EXPECT_EQ(next.name, QStringLiteral("f2"));
    for (const tDerivedDef& def : defs) EXPECT_NE(next.colour, def.colour);
    EXPECT_EQ(choice.NewChannel(tDerivedDef::Smoothed).name, QStringLiteral("s1"));
}
