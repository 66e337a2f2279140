#pragma once

#include <QString>
#include <vector>

// The QR code of a text (libqrencode: error correction level M, the text's UTF-8 bytes, byte
// mode where no denser one applies, the smallest version that holds them), as dark and light modules without the quiet
// zone: whoever draws it adds the four light modules around it that a scanner needs.
struct tQrCode {
    int size = 0;            // modules a side; 0 when the text cannot be encoded
    std::vector<bool> dark;  // size * size modules, row by row

    bool IsEmpty() const { return size == 0; }
    bool Dark(int x, int y) const { return dark[size_t(y) * size_t(size) + size_t(x)]; }
};

// An empty code for an empty text or one too long for any version (over about 2,300 bytes).
tQrCode QrCodeOf(const QString& text);
