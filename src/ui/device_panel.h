#pragma once

#include <QObject>

#include "session/measurement_listener.h"

class QAction;
class QBoxLayout;
class QComboBox;
class QLabel;
class QPushButton;
class QTimer;
class QToolBar;
class QWidget;
class TSlimTrackBar;
class TValueListEditor;
class tMeasurement;
class tSettings;

// What of the window drives the ball rather than shows its samples: the motor's power slider
// (trMotor, lbMotor) and its timed impulse (vlePulse, bbPulse), the sensor ranges (cbAcc,
// cbGyro), the two calibrations, the battery poll between measurements (tmBattery) and the
// clock with the automatic switch-off of an idle ball (tmTime). Every command goes through the
// measurement, which logs and journals it alike for every front end; the panel shows what the
// measurement tells it.
//
// The frame hands it the places for its widgets and the two calibration actions, and runs its
// enabling rules in its idle step. Each widget's objectName is its name, for the language
// texts and the tests. The panel is a child of the window; the frame removes it from the
// measurement's listeners before the measurement goes.
class TDevicePanel : public QObject, public tMeasurementListener {
    Q_OBJECT
public:
    struct tPlaces {
        QBoxLayout* rightPanel = nullptr;  // the impulse table and its button go at its end
        QBoxLayout* bottom = nullptr;      // the slider and its label go at its end
        QToolBar* toolBar = nullptr;       // the range lists go before the item `toolBarAt`
        QAction* toolBarAt = nullptr;
        QLabel* batteryPanel = nullptr;    // the status panels of the battery, the switch-off
        QLabel* countdownPanel = nullptr;  // countdown and the clock
        QLabel* clockPanel = nullptr;
        QAction* calibrate = nullptr;     // acDeviceCalibrate: runs at once
        QAction* accCalibrate = nullptr;  // acDeviceAccCalibrate: by its shortcut, after a Yes
    };

    // Everything given outlives the panel; `window` parents it and its questions.
    TDevicePanel(tMeasurement& session, tSettings& settings, const tPlaces& places,
                 QWidget* window);

    // The settings were read: the battery poll's interval ("BatteryUpdate").
    void ApplySettings();
    // The enabling rules: the motor while a ball is connected, the ranges and the calibrations
    // between measurements. A disconnected ball's slider goes back to 0.
    void UpdateActions();
    // The entries the window is designed with ("± 2g", "2000 °/сек"), sending nothing.
    void SelectDesignedRanges();
    // No battery poll while a connect probes the ports.
    void HoldBatteryPoll(bool hold);

    void trMotorChange(QObject* Sender);
    void bbPulseClick();
    void cbAccChange();
    void cbGyroChange();
    void acDeviceCalibrateExecute();
    void acDeviceCalibrateUpdate();
    void acDeviceAccCalibrateExecute();
    void acDeviceAccCalibrateUpdate();
    void tmBatteryTimer();
    void tmTimeTimer();

    // The switch-off countdown: the ball's time at connect, and the milliseconds counted
    // towards the switch-off (from DevTime at connect, from 0 at every Start); -1 without a
    // ball.
    int DevTime = -1;
    int OffTimeElapsed = -1;

    // tMeasurementListener
    void BallConnected(const tBallInfo& ball) override;
    void BallDisconnected() override;
    void MeasurementStarted(const tMeasurementStart& start) override;
    void ChunkDecoded(const tMeasuredChunk& chunk) override;
    void BallLost(double at, bool watched) override;
    void BallReturned(bool continues, const tBallInfo& ball) override;
    void MeasurementContinued(double from) override;
    void BatteryRead(int level) override;

private:
    using tHandler = void (TDevicePanel::*)();
    void CreateMotor(QBoxLayout* bottom);
    void CreatePulse(QBoxLayout* rightPanel);
    void CreateRangeLists(QToolBar* toolBar, QAction* at);
    void CreateTimers();
    void BindAction(QAction* action, tHandler update, tHandler execute);
    void ShowBattery(int level);

    tMeasurement& session_;
    tSettings& settings_;
    QWidget* window_;
    TSlimTrackBar* trMotor = nullptr;
    QLabel* lbMotor = nullptr;
    TValueListEditor* vlePulse = nullptr;
    QPushButton* bbPulse = nullptr;
    QComboBox* cbAcc = nullptr;
    QComboBox* cbGyro = nullptr;
    QTimer* tmBattery = nullptr;
    QTimer* tmTime = nullptr;
    QAction* acDeviceCalibrate = nullptr;
    QAction* acDeviceAccCalibrate = nullptr;
    QLabel* batteryPanel_ = nullptr;
    QLabel* countdownPanel_ = nullptr;
    QLabel* clockPanel_ = nullptr;
};
