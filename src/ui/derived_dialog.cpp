// The dialog of the derived channels: which built-in ones are on, the user's own channels, and
// the error of a list the model refused.
#include "ui/derived_dialog.h"

#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <algorithm>

#include "base/builtin_texts.h"

namespace {
// Colours a new channel takes, in turn: far from the measured channels' pure reds, greens and
// blues, and from each other.
constexpr quint32 kPalette[] = {0xE67E22, 0x8E44AD, 0x16A085, 0xC0392B, 0x2C3E50,
                                0xD4AC0D, 0x7F8C8D, 0x27AE60, 0x2980B9, 0xAD1457};
constexpr double kDefaultCutoff = 5;

QString Text(const char* name) { return LangConst(QLatin1String(name)); }

QIcon Swatch(quint32 colour) {
    QPixmap pixmap(16, 16);
    pixmap.fill(QColor::fromRgb(colour));
    QPainter painter(&pixmap);
    painter.setPen(Qt::black);
    painter.drawRect(0, 0, 15, 15);
    return QIcon(pixmap);
}

QString NameAndUnit(const tDerivedDef& def) {
    return def.unit.isEmpty() ? def.name : def.name + QStringLiteral(", ") + def.unit;
}
}  // namespace

tDerivedChoice tDerivedChoice::Of(const QVector<tDerivedDef>& defs,
                                  const QVector<tDerivedDef>& builtIns) {
    tDerivedChoice choice;
    choice.builtIns = builtIns;
    choice.on = QVector<bool>(builtIns.size(), false);
    for (const tDerivedDef& def : defs) {
        if (def.kind == tDerivedDef::Smoothed || def.kind == tDerivedDef::Formula) {
            choice.user << def;
            continue;
        }
        for (int i = 0; i < choice.builtIns.size(); ++i) {
            if (choice.builtIns[i].kind != def.kind) continue;
            choice.on[i] = true;
            choice.builtIns[i].colour = def.colour;
        }
    }
    return choice;
}

QVector<tDerivedDef> tDerivedChoice::Definitions() const {
    QVector<tDerivedDef> defs;
    for (int i = 0; i < builtIns.size(); ++i)
        if (on.value(i)) defs << builtIns[i];
    return defs << user;
}

int tDerivedChoice::UserIndex(int definition) const {
    const int first = int(std::count(on.begin(), on.end(), true));
    return definition >= first && definition - first < user.size() ? definition - first : -1;
}

tDerivedDef tDerivedChoice::NewChannel(tDerivedDef::Kind kind) const {
    const QVector<tDerivedDef> all = QVector<tDerivedDef>(builtIns) << user;
    auto taken = [&all](const QString& name) {
        for (const tDerivedDef& def : all)
            if (def.name.compare(name, Qt::CaseInsensitive) == 0) return true;
        return false;
    };
    tDerivedDef def;
    def.kind = kind;
    const QChar letter = kind == tDerivedDef::Smoothed ? u's' : u'f';
    for (int n = 1; def.name.isEmpty(); ++n)
        if (!taken(letter + QString::number(n))) def.name = letter + QString::number(n);
    def.colour = kPalette[0];
    for (const quint32 colour : kPalette) {
        const bool used = std::any_of(all.begin(), all.end(), [colour](const tDerivedDef& d) {
            return d.colour == colour;
        });
        if (!used) {
            def.colour = colour;
            break;
        }
    }
    if (kind == tDerivedDef::Smoothed) {
        def.source = QStringLiteral("ax");
        def.cutoff = kDefaultCutoff;
    }
    return def;
}

QString DefinitionErrorText(const tDefinitionError& error, const QVector<tDerivedDef>& defs) {
    const QString name = defs.value(error.definition).name;
    if (error.position < 0)
        return Text("LC_DERIVED_ERROR_NO_POS").arg(name, error.reason);
    return Text("LC_DERIVED_ERROR").arg(name, QString::number(error.position + 1), error.reason);
}

TfmDerived::TfmDerived(const tDerivedChoice& choice, const QVector<tSource>& sources, tApply apply,
                       QWidget* parent)
    : QDialog(parent), choice_(choice), sources_(sources), apply_(std::move(apply)) {
    setObjectName(QStringLiteral("fmDerived"));
    setWindowTitle(Text("LC_DERIVED_TITLE"));
    auto* layout = new QVBoxLayout(this);
    CreateBuiltIns();
    CreateUserList();
    CreateFields();
    lbError_ = new QLabel(this);
    lbError_->setObjectName(QStringLiteral("lbError"));
    lbError_->setWordWrap(true);
    lbError_->setStyleSheet(QStringLiteral("color: #b00000"));
    lbError_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    lbError_->hide();
    layout->addWidget(lbError_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName(QStringLiteral("bbDerived"));
    connect(buttons, &QDialogButtonBox::accepted, this, &TfmDerived::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &TfmDerived::reject);
    layout->addWidget(buttons);
    ShowUser(choice_.user.isEmpty() ? -1 : 0);
}

void TfmDerived::CreateBuiltIns() {
    auto* title = new QLabel(Text("LC_DERIVED_BUILTINS"), this);
    title->setObjectName(QStringLiteral("lbBuiltInsTitle"));
    lbBuiltIns_ = new QListWidget(this);
    lbBuiltIns_->setObjectName(QStringLiteral("lbBuiltIns"));
    lbBuiltIns_->setAccessibleName(title->text());
    title->setBuddy(lbBuiltIns_);
    for (int i = 0; i < choice_.builtIns.size(); ++i) {
        const tDerivedDef& def = choice_.builtIns[i];
        auto* item = new QListWidgetItem(Swatch(def.colour), NameAndUnit(def), lbBuiltIns_);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(choice_.on.value(i) ? Qt::Checked : Qt::Unchecked);
    }
    connect(lbBuiltIns_, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        const int row = lbBuiltIns_->row(item);
        if (row >= 0 && row < choice_.on.size()) choice_.on[row] = item->checkState() == Qt::Checked;
    });
    layout()->addWidget(title);
    layout()->addWidget(lbBuiltIns_);
}

QPushButton* TfmDerived::MakeButton(const char* name, const char* text) {
    auto* button = new QPushButton(Text(text), this);
    button->setObjectName(QLatin1String(name));
    button->setAutoDefault(false);
    return button;
}

void TfmDerived::CreateUserList() {
    auto* title = new QLabel(Text("LC_DERIVED_USER"), this);
    title->setObjectName(QStringLiteral("lbUserTitle"));
    lbUser_ = new QListWidget(this);
    lbUser_->setObjectName(QStringLiteral("lbUser"));
    lbUser_->setAccessibleName(title->text());
    title->setBuddy(lbUser_);
    for (const tDerivedDef& def : choice_.user)
        new QListWidgetItem(Swatch(def.colour), UserCaption(def), lbUser_);
    connect(lbUser_, &QListWidget::currentRowChanged, this, [this](int row) { ShowUser(row); });

    QPushButton* smoothed = MakeButton("btAddSmoothed", "LC_DERIVED_ADD_SMOOTHED");
    QPushButton* formula = MakeButton("btAddFormula", "LC_DERIVED_ADD_FORMULA");
    btRemove_ = MakeButton("btRemove", "LC_DERIVED_REMOVE");
    connect(smoothed, &QPushButton::clicked, this, [this] { AddChannel(tDerivedDef::Smoothed); });
    connect(formula, &QPushButton::clicked, this, [this] { AddChannel(tDerivedDef::Formula); });
    connect(btRemove_, &QPushButton::clicked, this, &TfmDerived::RemoveCurrent);
    auto* buttons = new QVBoxLayout;
    for (QPushButton* button : {smoothed, formula, btRemove_}) buttons->addWidget(button);
    buttons->addStretch(1);
    auto* row = new QHBoxLayout;
    row->addWidget(lbUser_, 1);
    row->addLayout(buttons);
    layout()->addWidget(title);
    qobject_cast<QVBoxLayout*>(layout())->addLayout(row);
}

void TfmDerived::CreateFields() {
    fields_ = new QFormLayout;
    // Each field with its label ("edName" with "lbName"), which a screen reader reads for it.
    auto add = [this](QWidget* field, const char* name, const char* label) {
        field->setObjectName(QLatin1String(name));
        field->setAccessibleName(Text(label));
        auto* caption = new QLabel(Text(label), this);
        caption->setObjectName(QStringLiteral("lb") + QLatin1String(name + 2));
        caption->setBuddy(field);
        fields_->addRow(caption, field);
    };
    edName_ = new QLineEdit(this);
    add(edName_, "edName", "LC_DERIVED_NAME");
    edUnit_ = new QLineEdit(this);
    add(edUnit_, "edUnit", "LC_DERIVED_UNIT");
    cbSource_ = new QComboBox(this);
    for (const tSource& source : sources_) cbSource_->addItem(source.second, source.first);
    add(cbSource_, "cbSource", "LC_DERIVED_SOURCE");
    sbCutoff_ = new QDoubleSpinBox(this);
    sbCutoff_->setRange(0.01, 1000);
    sbCutoff_->setDecimals(2);
    add(sbCutoff_, "sbCutoff", "LC_DERIVED_CUTOFF");
    edFormula_ = new QLineEdit(this);
    add(edFormula_, "edFormula", "LC_DERIVED_FORMULA");
    QStringList ids;
    for (const tSource& source : sources_) ids << source.first;
    lbFormulaHint_ = new QLabel(Text("LC_DERIVED_FORMULA_HINT").arg(ids.join(u' ')), this);
    lbFormulaHint_->setObjectName(QStringLiteral("lbFormulaHint"));
    lbFormulaHint_->setWordWrap(true);
    edFormula_->setAccessibleDescription(lbFormulaHint_->text());
    fields_->addRow(QString(), lbFormulaHint_);
    btColour_ = new QPushButton(this);
    btColour_->setAutoDefault(false);
    add(btColour_, "btColour", "LC_DERIVED_COLOUR");
    qobject_cast<QVBoxLayout*>(layout())->addLayout(fields_);

    for (QLineEdit* edit : {edName_, edUnit_, edFormula_})
        connect(edit, &QLineEdit::textChanged, this, &TfmDerived::FieldsEdited);
    connect(cbSource_, &QComboBox::currentIndexChanged, this, &TfmDerived::FieldsEdited);
    connect(sbCutoff_, &QDoubleSpinBox::valueChanged, this, &TfmDerived::FieldsEdited);
    connect(btColour_, &QPushButton::clicked, this, &TfmDerived::ChooseColour);
}

QString TfmDerived::UserCaption(const tDerivedDef& def) const {
    if (def.kind == tDerivedDef::Formula)
        return def.name + QStringLiteral(" = ") + def.formula;
    QString source = def.source;
    for (const tSource& s : sources_)
        if (s.first == def.source) source = s.second;
    return Text("LC_DERIVED_SMOOTHED_OF").arg(def.name, source, QLocale().toString(def.cutoff));
}

int TfmDerived::CurrentUser() const {
    const int row = lbUser_->currentRow();
    return row >= 0 && row < choice_.user.size() ? row : -1;
}

// The fields show the user's channel `index`, those of its kind alone; none without one.
void TfmDerived::ShowUser(int index) {
    showing_ = true;
    if (lbUser_->currentRow() != index) {
        const QSignalBlocker quiet(lbUser_);
        lbUser_->setCurrentRow(index);
    }
    const bool any = index >= 0 && index < choice_.user.size();
    const tDerivedDef def = any ? choice_.user[index] : tDerivedDef();
    const bool formula = def.kind == tDerivedDef::Formula;
    edName_->setText(def.name);
    edUnit_->setText(formula ? def.unit : QString());
    cbSource_->setCurrentIndex(std::max(0, cbSource_->findData(def.source)));
    sbCutoff_->setValue(def.cutoff > 0 ? def.cutoff : kDefaultCutoff);
    edFormula_->setText(def.formula);
    fields_->setRowVisible(edUnit_, any && formula);
    fields_->setRowVisible(edFormula_, any && formula);
    fields_->setRowVisible(lbFormulaHint_, any && formula);
    fields_->setRowVisible(cbSource_, any && !formula);
    fields_->setRowVisible(sbCutoff_, any && !formula);
    fields_->setRowVisible(edName_, any);
    fields_->setRowVisible(btColour_, any);
    btColour_->setIcon(Swatch(def.colour));
    btColour_->setText(QColor::fromRgb(def.colour).name());
    btColour_->setAccessibleDescription(btColour_->text());
    btRemove_->setEnabled(any);
    showing_ = false;
}

void TfmDerived::FieldsEdited() {
    const int index = CurrentUser();
    if (showing_ || index < 0) return;
    tDerivedDef& def = choice_.user[index];
    def.name = edName_->text().trimmed();
    if (def.kind == tDerivedDef::Formula) {
        def.unit = edUnit_->text().trimmed();
        def.formula = edFormula_->text();
    } else {
        def.source = cbSource_->currentData().toString();
        def.cutoff = sbCutoff_->value();
    }
    lbUser_->item(index)->setText(UserCaption(def));
}

void TfmDerived::ChooseColour() {
    const int index = CurrentUser();
    if (index < 0) return;
    const QColor chosen =
        QColorDialog::getColor(QColor::fromRgb(choice_.user[index].colour), this, Text("LC_DERIVED_COLOUR"));
    if (!chosen.isValid()) return;
    choice_.user[index].colour = chosen.rgb() & 0xFFFFFF;
    lbUser_->item(index)->setIcon(Swatch(choice_.user[index].colour));
    ShowUser(index);
}

void TfmDerived::AddChannel(tDerivedDef::Kind kind) {
    const tDerivedDef def = choice_.NewChannel(kind);
    choice_.user << def;
    new QListWidgetItem(Swatch(def.colour), UserCaption(def), lbUser_);
    ShowUser(int(choice_.user.size()) - 1);
    (kind == tDerivedDef::Formula ? edFormula_ : edName_)->setFocus();
}

void TfmDerived::RemoveCurrent() {
    const int index = CurrentUser();
    if (index < 0) return;
    choice_.user.removeAt(index);
    delete lbUser_->takeItem(index);
    ShowUser(std::min(index, int(choice_.user.size()) - 1));
}

void TfmDerived::accept() {
    const QVector<tDerivedDef> defs = choice_.Definitions();
    const tDefinitionError error = apply_ ? apply_(defs) : tDefinitionError();
    if (error.Ok()) {
        lbError_->hide();
        QDialog::accept();
        return;
    }
    ShowError(error, defs);
}

void TfmDerived::ShowError(const tDefinitionError& error, const QVector<tDerivedDef>& defs) {
    lbError_->setText(DefinitionErrorText(error, defs));
    lbError_->setAccessibleName(lbError_->text());
    lbError_->show();
    const int user = choice_.UserIndex(error.definition);
    if (user < 0) {
        lbBuiltIns_->setFocus();
        return;
    }
    ShowUser(user);
    if (error.position >= 0 && choice_.user[user].kind == tDerivedDef::Formula) {
        edFormula_->setFocus();
        edFormula_->setCursorPosition(error.position);
    } else {
        edName_->setFocus();
    }
}
