/*
 * Shows a handler's error message in a modal critical box, and saves settings, reporting any
 * thrown Exception there and returning false.
 */
#include "ui/handler_error.h"

#include <QMessageBox>

#include "app/settings.h"
#include "base/exceptions.h"

void ShowHandlerError(const QString& message) {
    QString text = message;
    // A period is added only if the last character sorts above '.': "Port busy" gets one; text
    // ending in "!" or "." does not.
    if (!text.isEmpty() && text.back() > QChar(u'.')) text += u'.';
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Mirelvane"), text, QMessageBox::Ok);
    box.exec();
}

bool SaveSettingsOrShowError(tSettings& settings) {
    try {
        settings.Save(QString());
        return true;
    } catch (const EAbort&) {
    } catch (const Exception& e) {
        ShowHandlerError(e.Message());
    }
    // An EAbort also ends here, but shows no box.
    return false;
}
