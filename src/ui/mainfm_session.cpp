// Session control: connect and disconnect, start, pause, stop, the drain of the stream, a lost
// ball as the frame follows it, exit and the view toggles.
#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>

#include "base/builtin_texts.h"
#include "device/device.h"
#include "device/device_connector.h"
#include "device/port_failure.h"
#include "ui/chart.h"
#include "ui/connect_notice.h"
#include "ui/device_panel.h"
#include "ui/link_status.h"
#include "ui/live_view.h"
#include "ui/mainfm.h"
#include "ui/review_part.h"
#include "ui/runs_panel.h"

namespace {
// While the ports are probed the window keeps painting, but nothing the user does reaches it:
// input is swallowed, not queued, so that no click or shortcut starts a second connect later.
class tInputBlocker : public QObject {
public:
    bool eventFilter(QObject*, QEvent* event) override {
        switch (event->type()) {
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonRelease:
            case QEvent::MouseButtonDblClick:
            case QEvent::Wheel:
            case QEvent::KeyPress:
            case QEvent::KeyRelease:
            case QEvent::Shortcut:
            case QEvent::ShortcutOverride:
            case QEvent::ContextMenu:
            case QEvent::TouchBegin:
            case QEvent::TouchUpdate:
            case QEvent::TouchEnd:
                return true;
            default:
                return false;
        }
    }
};

// The state of the window while a connect runs, undone however the connect ends.
class tProbeScope {
public:
    tProbeScope(bool& connecting, TDevicePanel& device) : connecting_(connecting), device_(device) {
        connecting_ = true;
        device_.HoldBatteryPoll(true);
        qApp->installEventFilter(&blocker_);
        QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~tProbeScope() {
        QApplication::restoreOverrideCursor();
        qApp->removeEventFilter(&blocker_);
        device_.HoldBatteryPoll(false);
        connecting_ = false;
    }
    tProbeScope(const tProbeScope&) = delete;
    tProbeScope& operator=(const tProbeScope&) = delete;

private:
    bool& connecting_;
    TDevicePanel& device_;
    tInputBlocker blocker_;
};
}  // namespace

void TfmMain::ConnectDevice() {
    if (connecting_) return;
    tProbeScope scope(connecting_, *devicePanel_);
    tDeviceConnector connector(settings_.get());
    connector.SetIdle([] { QCoreApplication::processEvents(QEventLoop::AllEvents, 10); });
    // The battery is shown at once, as the battery poll shows it.
    connector.SetBatteryStep([this](tDevice&) { devicePanel_->tmBatteryTimer(); });
    const QString failure = session_->Connect(connector);
    if (!failure.isEmpty())
        ShowConnectNotice(this, ConnectFailureNotice(failure, connector.PortFailures()));
}

void TfmMain::DisconnectDevice() { session_->Disconnect(); }

void TfmMain::acDeviceConnectExecute() {
    lostRecordKept_ = false;
    if (CancelBallWatch()) {
        acDeviceConnect->setChecked(false);
        StatusPanel(3)->setText(LangConst(QStringLiteral("LC_CONN_NONE")));
        return;
    }
    if (IsConnected()) {
        // The stream ends as Stop ends it before its port goes away.
        if (IsMeasuring()) StopMeasurement();
        DisconnectDevice();
    } else {
        ConnectDevice();
    }
    acDeviceConnect->setChecked(IsConnected());
    // The device panel has sent the ranges of its lists to a ball that was found.
    if (IsConnected()) {
        StatusPanel(3)->setText(Device()->GetPortName());
    } else {
        StatusPanel(3)->setText(LangConst(QStringLiteral("LC_CONN_NONE")));
    }
}

// The ball was let go, by the connect action or by the automatic switch-off.
void TfmMain::BallDisconnected() {
    acDeviceConnect->setChecked(false);
    StatusPanel(3)->setText(LangConst(QStringLiteral("LC_CONN_NONE")));
}

void TfmMain::acDeviceStartExecute() { session_->Start(); }

// Start: the window's view of a new record.
// The review part forgets its markers by itself; the record filler has emptied the record.
void TfmMain::MeasurementStarted(const tMeasurementStart& start) {
    for (double& ref : zeroRef_) ref = 0;
    lbTime->setText(QString());
    liveView_->PrepareLiveCharts();
    liveView_->ApplyVerticalLimits(start.acc.limits, start.gyro.limits);
    openedRecord_ = false;
    // The measuring run is the shown one until it stops.
    runsPanel_->setEnabled(false);
    liveView_->RepaintVisibleChart();
}

void TfmMain::ApplyStartLimits() {
    liveView_->ApplyVerticalLimits(session_->AccLimits(), session_->GyroLimits());
}

// The record filler has put the chunk's samples on the record already.
void TfmMain::ChunkDecoded(const tMeasuredChunk& chunk) {
    for (int k = 0; k < kChannelCount; ++k) zeroRef_[k] = chunk.zeroRef[k];
}

// The check itself is the command: the drain leaves the chunks queued while it is set.
void TfmMain::acDevicePauseExecute() { session_->SetPaused(acDevicePause->isChecked()); }

void TfmMain::acDeviceStopExecute() { StopMeasurement(); }

void TfmMain::StopMeasurement() { session_->Stop(); }

// The stream ended with every chunk on the record: the record is reviewed.
void TfmMain::MeasurementStopped(const tStreamEnd&) {
    lbTime->setText(QString());
    runsPanel_->setEnabled(true);
}

void TfmMain::tmStartTimer() { session_->Drain(); }

void TfmMain::acFileExitExecute() { close(); }

void TfmMain::acViewToolBarExecute() { tlbMain->setVisible(acViewToolBar->isChecked()); }

void TfmMain::acViewStatusBarExecute() {
    linkStatus_->SetBarVisible(acViewStatusBar->isChecked());
}

void TfmMain::ResetLinkHealth() {
    session_->ResetTimeBase();
    linkStatus_->Clear();
}

// The measurement stopped and kept the record; the ball is gone and perhaps watched for.
void TfmMain::BallLost(double, bool watched) {
    lostRecordKept_ = true;
    // While the ball is watched for, the action stays down: it cancels the watch.
    acDeviceConnect->setChecked(watched);
}

bool TfmMain::CancelBallWatch() {
    if (!session_->CancelWatch()) return false;
    lostRecordKept_ = false;
    return true;
}

void TfmMain::BallReturned(bool, const tBallInfo&) {
    acDeviceConnect->setChecked(true);
    lostRecordKept_ = false;
    UpdateActions();
}

void TfmMain::MeasurementContinued(double) {
    lbTime->setText(QString());
    runsPanel_->setEnabled(false);
    review_->EnableChartReview(false);
    liveView_->RepaintVisibleChart();
    // The statistics of the review before the loss no longer hold for a growing record.
    review_->Reset();
    UpdateActions();
}
