#pragma once

#include <QDialog>
#include <QPair>
#include <QString>
#include <QVector>
#include <functional>

#include "analysis/derived_channels.h"

class QComboBox;
class QDoubleSpinBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

// What the derived channels' dialog holds, without its widgets: the nine built-in channels with
// the colours chosen and which of them are on, and the user's own channels in their order.
struct tDerivedChoice {
    QVector<tDerivedDef> builtIns;
    QVector<bool> on;
    QVector<tDerivedDef> user;

    // The choice that `defs` make among `builtIns` (tDerivedChannels::BuiltIns): a built-in
    // definition turns its row on and keeps its colour; the others are the user's, in order.
    static tDerivedChoice Of(const QVector<tDerivedDef>& defs, const QVector<tDerivedDef>& builtIns);
    // The definitions: the built-ins that are on, in their order, then the user's channels, so
    // that a formula or a smoothed copy may use any built-in one.
    QVector<tDerivedDef> Definitions() const;
    // The user's channel that definition `definition` of Definitions() is; -1 for a built-in.
    int UserIndex(int definition) const;
    // A new channel of the user's: named "s1", "s2", … (smoothed) or "f1", … (formula) with the
    // first number no channel has, coloured with the first colour of a palette no channel has.
    tDerivedDef NewChannel(tDerivedDef::Kind kind) const;
};

// The text the dialog shows for a refused list: which channel, where in its formula (counted
// from 1 for the user) and why, in the interface language.
QString DefinitionErrorText(const tDefinitionError& error, const QVector<tDerivedDef>& defs);

// View → Derived channels: the built-in channels as checkable rows, the user's smoothed and
// formula channels with their fields, and the error of a list the model refused. OK applies the
// list through `apply`; a refused list keeps the dialog open with the error shown and the field
// at fault focused (the formula's cursor at the error), and nothing changes.
class TfmDerived : public QDialog {
    Q_OBJECT
public:
    using tApply = std::function<tDefinitionError(const QVector<tDerivedDef>&)>;
    // A channel a smoothed copy can take: its identifier and the name shown.
    using tSource = QPair<QString, QString>;
    TfmDerived(const tDerivedChoice& choice, const QVector<tSource>& sources, tApply apply,
               QWidget* parent = nullptr);

    const tDerivedChoice& Choice() const { return choice_; }
    // The user's channel whose fields are shown; -1 for none.
    int CurrentUser() const;
    void AddChannel(tDerivedDef::Kind kind);
    void RemoveCurrent();
    void accept() override;

private:
    void CreateBuiltIns();
    void CreateUserList();
    void CreateFields();
    QPushButton* MakeButton(const char* name, const char* text);
    void ShowUser(int index);
    void FieldsEdited();
    void ChooseColour();
    void ShowError(const tDefinitionError& error, const QVector<tDerivedDef>& defs);
    QString UserCaption(const tDerivedDef& def) const;

    tDerivedChoice choice_;
    QVector<tSource> sources_;
    tApply apply_;
    bool showing_ = false;  // fields being filled from the choice, not by the user

    QListWidget* lbBuiltIns_ = nullptr;
    QListWidget* lbUser_ = nullptr;
    QPushButton* btRemove_ = nullptr;
    QFormLayout* fields_ = nullptr;
    QLineEdit* edName_ = nullptr;
    QLineEdit* edUnit_ = nullptr;
    QComboBox* cbSource_ = nullptr;
    QDoubleSpinBox* sbCutoff_ = nullptr;
    QLineEdit* edFormula_ = nullptr;
    QLabel* lbFormulaHint_ = nullptr;
    QPushButton* btColour_ = nullptr;
    QLabel* lbError_ = nullptr;
};
