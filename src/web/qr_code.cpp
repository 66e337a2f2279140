#include "web/qr_code.h"

#include <qrencode.h>

#include <QByteArray>
#include <memory>

tQrCode QrCodeOf(const QString& text) {
    tQrCode code;
    const QByteArray bytes = text.toUtf8();
    if (bytes.isEmpty()) return code;
    // The library splits the text into the densest modes (the digits of an address go as
    // numbers); QR_MODE_8 says that the rest is bytes, never Kanji, and case-sensitive keeps
    // the key's letters as they are. Version 0 lets it pick the smallest version that fits.
    std::unique_ptr<QRcode, void (*)(QRcode*)> encoded(
        QRcode_encodeString(bytes.constData(), 0, QR_ECLEVEL_M, QR_MODE_8, 1), QRcode_free);
    if (!encoded || encoded->width <= 0) return code;
    code.size = encoded->width;
    code.dark.resize(size_t(code.size) * size_t(code.size));
    // Bit 0 of each byte is the module's colour; the others say what the module is part of.
    for (size_t i = 0; i < code.dark.size(); ++i) code.dark[i] = (encoded->data[i] & 1) != 0;
    return code;
}
