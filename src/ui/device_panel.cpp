#include "ui/device_panel.h"

#include "ui/action_rule.h"

#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QComboBox>
#include <QDateTime>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QToolBar>

#include "app/format_settings.h"
#include "app/log_file.h"
#include "app/number_settings.h"
#include "base/builtin_texts.h"
#include "controls/slim_track_bar.h"
#include "model/pulse_values.h"
#include "model/sensor_ranges.h"
#include "model/switch_off_countdown.h"
#include "session/measurement.h"
#include "ui/value_list_editor.h"

namespace {
constexpr int kRangeListWidth = 145;
constexpr int kClockIntervalMs = 300;
constexpr int kBatteryIntervalMs = 2000;

QComboBox* MakeRangeList(QWidget* parent, const char* name, bool acceleration, int selected) {
    auto* list = new QComboBox(parent);
    list->setObjectName(QLatin1String(name));
    list->addItems(RangeEntries(acceleration));
    list->setCurrentIndex(selected);
    list->setFixedWidth(kRangeListWidth);
    list->setEnabled(false);
    return list;
}

QString PowerText(int power) {
    return LangConst(QStringLiteral("LC_POWER_CAP")) + QString::number(power) +
           LangConst(QStringLiteral("LC_POWER_UNITS"));
}
}  // namespace

TDevicePanel::TDevicePanel(tMeasurement& session, tSettings& settings, const tPlaces& places,
                           QWidget* window)
    : QObject(window),
      session_(session),
      settings_(settings),
      window_(window),
      acDeviceCalibrate(places.calibrate),
      acDeviceAccCalibrate(places.accCalibrate),
      batteryPanel_(places.batteryPanel),
      countdownPanel_(places.countdownPanel),
      clockPanel_(places.clockPanel) {
    setObjectName(QStringLiteral("DevicePanel"));
    CreatePulse(places.rightPanel);
    CreateMotor(places.bottom);
    CreateRangeLists(places.toolBar, places.toolBarAt);
    CreateTimers();
    BindAction(acDeviceCalibrate, &TDevicePanel::acDeviceCalibrateUpdate,
               &TDevicePanel::acDeviceCalibrateExecute);
    BindAction(acDeviceAccCalibrate, &TDevicePanel::acDeviceAccCalibrateUpdate,
               &TDevicePanel::acDeviceAccCalibrateExecute);
}

void TDevicePanel::CreatePulse(QBoxLayout* rightPanel) {
    QWidget* parent = rightPanel->parentWidget();
    vlePulse = new TValueListEditor(parent);
    vlePulse->setObjectName(QStringLiteral("vlePulse"));
    vlePulse->SetTitleCaptions(QStringLiteral("Параметр"), QStringLiteral("Значение"));
    vlePulse->SetValuesEditable(true);
    vlePulse->SetRows({QStringLiteral("Мощность, ед."), QStringLiteral("Длительность, мс")},
                      {QStringLiteral("128"), QStringLiteral("1000")});
    vlePulse->SetColumnWidths(117, 60);
    const int pulseHeight = vlePulse->horizontalHeader()->sizeHint().height() +
                            2 * vlePulse->verticalHeader()->defaultSectionSize() + 4;
    vlePulse->setFixedHeight(pulseHeight);
    vlePulse->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    vlePulse->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    rightPanel->addWidget(vlePulse);

    bbPulse = new QPushButton(QStringLiteral("&Импульс"), parent);
    bbPulse->setObjectName(QStringLiteral("bbPulse"));
    rightPanel->addWidget(bbPulse);
    connect(bbPulse, &QPushButton::clicked, this, [this] { bbPulseClick(); });
}

void TDevicePanel::CreateMotor(QBoxLayout* bottom) {
    QWidget* parent = bottom->parentWidget();
    trMotor = new TSlimTrackBar(parent);
    trMotor->setObjectName(QStringLiteral("trMotor"));
    trMotor->SetMin(0);
    trMotor->SetMax(255);
    trMotor->SetPosition(0);
    trMotor->SetPageSize(2);
    trMotor->SetLineSize(1);
    trMotor->SetThickness(6);
    trMotor->SetPadding(10);
    trMotor->SetFocusPadding(0);
    trMotor->SetOrientation(toHorizontal);
    trMotor->SetClickFocus(false);
    trMotor->SetSliderVisible(true);
    trMotor->SetPosHighlight(true);
    trMotor->SetSelStart(0);
    trMotor->SetSelEnd(0);
    trMotor->SetColor(QPalette::Button);
    trMotor->SetShadowColor(QPalette::Dark);
    trMotor->SetHighlightColor(QPalette::Light);
    trMotor->SetTrackColor(QColor(0, 0, 255));
    trMotor->SetSelectionColor(QPalette::Highlight);
    trMotor->SetPosHighlightColor(QColor(255, 0, 0));
    trMotor->setFocusPolicy(Qt::NoFocus);
    trMotor->setFixedHeight(30);
    bottom->addWidget(trMotor);
    connect(trMotor, &TSlimTrackBar::OnChange, this, &TDevicePanel::trMotorChange);

    lbMotor = new QLabel(LangConst(QStringLiteral("LC_POWER_0")), parent);
    lbMotor->setObjectName(QStringLiteral("lbMotor"));
    lbMotor->setAlignment(Qt::AlignCenter);
    QFont bold = lbMotor->font();
    bold.setBold(true);
    lbMotor->setFont(bold);
    lbMotor->setFixedHeight(17);
    bottom->addWidget(lbMotor);
}

void TDevicePanel::CreateRangeLists(QToolBar* toolBar, QAction* at) {
    cbAcc = MakeRangeList(toolBar, "cbAcc", true, kDesignedAccRange);
    cbGyro = MakeRangeList(toolBar, "cbGyro", false, kDesignedGyroRange);
    toolBar->insertWidget(at, cbAcc);
    toolBar->insertWidget(at, cbGyro);
    // Only a pick by the user sends a range; a language that reselects the entries does not.
    connect(cbAcc, &QComboBox::activated, this, &TDevicePanel::cbAccChange);
    connect(cbGyro, &QComboBox::activated, this, &TDevicePanel::cbGyroChange);
}

void TDevicePanel::CreateTimers() {
    auto make = [this](const char* name, int interval, tHandler handler) {
        auto* timer = new QTimer(this);
        timer->setObjectName(QLatin1String(name));
        timer->setInterval(interval);
        connect(timer, &QTimer::timeout, this, handler);
        timer->start();
        return timer;
    };
    tmTime = make("tmTime", kClockIntervalMs, &TDevicePanel::tmTimeTimer);
    tmBattery = make("tmBattery", kBatteryIntervalMs, &TDevicePanel::tmBatteryTimer);
}

// The rule runs right before the command; a rule that leaves the action disabled cancels it.
void TDevicePanel::BindAction(QAction* action, tHandler update, tHandler execute) {
    BindRuledAction(action, this, [this, update] { (this->*update)(); },
                    [this, execute] { (this->*execute)(); });
}

void TDevicePanel::ApplySettings() {
    tmBattery->setInterval(ReadNumberSetting(settings_, "BatteryUpdate") * 1000);
}

void TDevicePanel::UpdateActions() {
    const bool connected = session_.IsConnected();
    trMotor->setEnabled(connected);
    bbPulse->setEnabled(connected);
    vlePulse->setEnabled(connected);
    const bool idle = connected && !session_.IsMeasuring();
    cbAcc->setEnabled(idle);
    cbGyro->setEnabled(idle);
    acDeviceCalibrateUpdate();
    acDeviceAccCalibrateUpdate();
    if (connected) return;
    // The slider's own change handler sends nothing without a ball.
    if (trMotor->Position() != 0) trMotor->SetPosition(0);
    const QString zeroPower = LangConst(QStringLiteral("LC_POWER_0"));
    if (lbMotor->text() != zeroPower) lbMotor->setText(zeroPower);
}

void TDevicePanel::SelectDesignedRanges() {
    cbAcc->setCurrentIndex(kDesignedAccRange);
    cbGyro->setCurrentIndex(kDesignedGyroRange);
}

void TDevicePanel::HoldBatteryPoll(bool hold) {
    if (hold)
        tmBattery->stop();
    else
        tmBattery->start();
}

// --- the motor

// No rate limit: outside a measurement every position is written at once; during one the
// stream thread keeps only the newest request that still waits.
void TDevicePanel::trMotorChange(QObject*) {
    const int power = trMotor->Position();
    if (session_.SetMotorPower(power)) lbMotor->setText(PowerText(power));
}

void TDevicePanel::bbPulseClick() {
    LogFile->Write("PULSE CHANGING");
    // A value still in its editor (the button reached by its mnemonic) is taken as typed.
    if (QWidget* focus = QApplication::focusWidget(); focus && vlePulse->isAncestorOf(focus))
        bbPulse->setFocus(Qt::OtherFocusReason);
    // By position: the keys follow the interface language.
    const tPulseCheck check = CheckPulse(vlePulse->ValueAt(0), vlePulse->ValueAt(1));
    const char* problem = nullptr;
    if (check.verdict == tPulseCheck::PowerOutOfRange) problem = "LC_POWER_LIMITS";
    if (check.verdict == tPulseCheck::DurationOutOfRange) problem = "LC_POWER_TIMEOUT";
    if (problem) {
        QMessageBox box(QMessageBox::Warning, LoadStr(20001), LangConst(QLatin1String(problem)),
                        QMessageBox::Ok, window_);
        box.exec();
        return;
    }
    // The ball may have been switched off since the button was last enabled.
    session_.SendImpulse(check.power, check.duration);
}

// --- the ranges

void TDevicePanel::cbAccChange() { session_.SetAccRange(cbAcc->currentIndex(), cbAcc->currentText()); }

void TDevicePanel::cbGyroChange() {
    session_.SetGyroRange(cbGyro->currentIndex(), cbGyro->currentText());
}

// --- the calibrations

void TDevicePanel::acDeviceCalibrateExecute() { session_.Calibrate(); }

void TDevicePanel::acDeviceCalibrateUpdate() {
    acDeviceCalibrate->setEnabled(session_.IsConnected() && !session_.IsMeasuring());
}

void TDevicePanel::acDeviceAccCalibrateExecute() {
    QMessageBox box(QMessageBox::Warning, LoadStr(20001),
                    LangConst(QStringLiteral("LC_CALIBLATE_WARN")),
                    QMessageBox::Yes | QMessageBox::No, window_);
    // The clock keeps ticking while the question is open and may switch the ball off; the
    // measurement then sends nothing.
    if (box.exec() == QMessageBox::Yes) session_.CalibrateAcc();
}

void TDevicePanel::acDeviceAccCalibrateUpdate() {
    acDeviceAccCalibrate->setEnabled(session_.IsConnected() && !session_.IsMeasuring());
}

// --- the battery

// During a measurement the level comes with every sample, and the port is the stream's.
void TDevicePanel::tmBatteryTimer() {
    if (!session_.IsConnected() || session_.IsMeasuring()) return;
    session_.ReadBattery();
}

void TDevicePanel::BatteryRead(int level) { ShowBattery(level); }

void TDevicePanel::ChunkDecoded(const tMeasuredChunk& chunk) {
    if (chunk.ShowsBattery()) ShowBattery(chunk.battery);
}

void TDevicePanel::ShowBattery(int level) {
    batteryPanel_->setText(level >= 0 ? QString::number(level) + u'%' : QStringLiteral("<?>"));
}

// --- the clock and the automatic switch-off

void TDevicePanel::tmTimeTimer() {
    const QString format = FormatSettings().LongTimeFormat;
    clockPanel_->setText(FormatLongTime(QDateTime::currentDateTime()));

    const tCountdownStep step = CountdownTick(DevTime, OffTimeElapsed, tmTime->interval(),
                                              ReadSwitchOffSettings(settings_));
    if (!step.counting) return;
    OffTimeElapsed = step.elapsed;
    // A running measurement ends as Stop ends it; the ball is then let go.
    if (step.switchOff) session_.SwitchOff();
    countdownPanel_->setText(CountdownPanelText(step, countdownPanel_->text(), format));
}

// The countdown belongs to the connection: it starts from the ball's time at connect and from 0
// at every Start, and runs on during measurements, pauses and idle time alike.
void TDevicePanel::BallConnected(const tBallInfo& ball) {
    DevTime = OffTimeElapsed = ball.devTime;
    // The ball takes the ranges the lists show.
    cbAccChange();
    cbGyroChange();
}

void TDevicePanel::BallDisconnected() { DevTime = OffTimeElapsed = -1; }

void TDevicePanel::MeasurementStarted(const tMeasurementStart&) { OffTimeElapsed = 0; }

void TDevicePanel::BallLost(double, bool) { DevTime = OffTimeElapsed = -1; }

void TDevicePanel::BallReturned(bool, const tBallInfo& ball) {
    DevTime = OffTimeElapsed = ball.devTime;
}

void TDevicePanel::MeasurementContinued(double) { OffTimeElapsed = 0; }
