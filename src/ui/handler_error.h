#pragma once

#include <QString>

// Shows an error that escaped an event handler in a stop box captioned "Mirelvane", with a
// full stop added where the text ends without one; the program goes on afterwards.
void ShowHandlerError(const QString& message);

class tSettings;
// Writes the settings file; a failure is shown as ShowHandlerError shows it (a cancel is not).
// False when the file was not written: what was set holds for this run only.
bool SaveSettingsOrShowError(tSettings& settings);
