#pragma once

#include <QList>
#include <QStringList>
#include <optional>

#include "analysis/fit.h"
#include "ui/statistics_panel.h"

class QComboBox;

// The analysis panel under the charts: the statistics panel's folding header and table (with
// its Ctrl+C copy), and in the header row the choosers of the channel and of the curve to fit.
// It shows what it is given and says what is chosen; the part computes.
class TAnalysisPanel : public TStatisticsPanel {
    Q_OBJECT
public:
    explicit TAnalysisPanel(QWidget* parent = nullptr);

    // The channels to choose from, by identifier and shown name. The chosen one stays chosen
    // while it is among them; otherwise the first is. False when nothing changed.
    bool SetChannels(const QStringList& ids, const QStringList& names);
    QString ChannelId() const;
    // The curve chosen; none for "no fit".
    std::optional<tFitKind> FitKind() const;
    void SetFitKind(std::optional<tFitKind> kind);

    // The rows of the table; with `notice`, the first row is a sentence that spans the table.
    void ShowRows(const QList<QStringList>& rows, bool notice);
    // The texts of the interface language.
    void Retranslate();

    QComboBox* cbAnalysisChannel = nullptr;
    QComboBox* cbAnalysisTool = nullptr;

signals:
    // The user chose another channel or curve.
    void ChoiceChanged();
};
