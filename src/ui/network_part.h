#pragma once

#include <QObject>
#include <functional>
#include <memory>

class QAction;
class QLabel;
class QMenu;
class QWidget;
class tMeasurement;
class tMqttPublisher;
class tSettings;

// Sending the measurement over MQTT as the window runs it: the publisher for the window's
// measurement, the settings dialog behind the file menu's item (acFileNetwork) and a status-bar
// field with the broker's link and the samples not delivered ("stbMainNetwork"). The sending
// itself is the publisher's, a listener of the measurement like the window.
//
// The publisher listens to the measurement from the part's construction on; the part must go
// before the measurement does.
class TNetworkPart : public QObject {
    Q_OBJECT
public:
    // What the part asks of the other parts of the window.
    struct tWiring {
        // Puts the status field at the right end of the status bar.
        std::function<void(QWidget* field)> addStatusField;
        // Start (true) or stop from the network, run as the window's own commands.
        std::function<void(bool start)> remoteStartStop;
    };

    // The settings are read now: make the part once they are loaded. The item goes into
    // `fileMenu` before `before`.
    TNetworkPart(tMeasurement& session, tSettings& settings, QMenu* fileMenu, QAction* before,
                 tWiring wiring, QWidget* window);
    ~TNetworkPart() override;

    void Retranslate();
    void acFileNetworkExecute();

private:
    void ShowNetwork();

    tSettings& settings_;
    QWidget* window_;
    std::unique_ptr<tMqttPublisher> mqtt_;
    QAction* acFileNetwork = nullptr;
    QLabel* lbNetwork = nullptr;
};
