// The QR code's matrix as a scanner needs it: the size of its version and the three finder
// patterns in their corners.
#include "web/qr_code.h"

#include <gtest/gtest.h>

namespace {
// A finder pattern with its top-left module at (x, y): a dark 7x7 ring, a light ring inside
// it, a dark 3x3 centre, and the light separator around it where the symbol has room.
bool HasFinderAt(const tQrCode& code, int x, int y) {
    for (int dy = -1; dy <= 7; ++dy) {
        for (int dx = -1; dx <= 7; ++dx) {
            const int cx = x + dx, cy = y + dy;
            if (cx < 0 || cy < 0 || cx >= code.size || cy >= code.size) continue;
            const int ring = std::max(std::abs(dx - 3), std::abs(dy - 3));
            const bool dark = ring == 3 || ring <= 1;
            if (code.Dark(cx, cy) != dark) return false;
        }
    }
    return true;
}
}  // namespace

TEST(QrCode, AViewersAddressGetsTheFinderPatternsOfItsVersion) {
    const QString url = QStringLiteral("http://192.168.100.200:8080/?view=0123456789abcdef0123456789abcdef");
    const tQrCode code = QrCodeOf(url);
    ASSERT_FALSE(code.IsEmpty());
    // Version v is 17 + 4v modules a side; 66 bytes need version 4 or 5 at level M, as the
    // digits go as numbers or not.
    EXPECT_TRUE(code.size == 33 || code.size == 37) << code.size;
    EXPECT_EQ(code.dark.size(), size_t(code.size) * size_t(code.size));
    EXPECT_TRUE(HasFinderAt(code, 0, 0));
    EXPECT_TRUE(HasFinderAt(code, code.size - 7, 0));
    EXPECT_TRUE(HasFinderAt(code, 0, code.size - 7));
    EXPECT_FALSE(HasFinderAt(code, code.size - 7, code.size - 7));
}

TEST(QrCode, LongerTextsTakeLargerVersionsUntilNoneHoldsThem) {
    EXPECT_EQ(QrCodeOf(QStringLiteral("a")).size, 21);
    // Cyrillic is two UTF-8 bytes a letter: 60 letters need version 7 at level M.
    EXPECT_EQ(QrCodeOf(QString(60, QChar(0x0436))).size, 17 + 4 * 7);
    EXPECT_TRUE(QrCodeOf(QString()).IsEmpty());
    EXPECT_TRUE(QrCodeOf(QString(3000, u'x')).IsEmpty());
}
