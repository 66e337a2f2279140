#include "model/channel_captions.h"

#include "model/channels.h"

namespace {
const char* const kCaptions[kChannelCount] = {
    "Ускорение X",        "Ускорение Y",        "Ускорение Z",
    "Угловая скорость X", "Угловая скорость Y", "Угловая скорость Z",
    "Угол X",             "Угол Y",             "Угол Z"};

// The designed list writes the last angle with a lower-case ф.
const char* const kListCaptions[kChannelCount] = {
    "Ускорение X",  "Ускорение Y",  "Ускорение Z", "Угл. скор. X", "Угл. скор. Y",
    "Угл. скор. Z", "Фx",           "Фy",          "фz"};

QString Caption(const char* const (&table)[kChannelCount], int channel) {
    return channel >= 0 && channel < kChannelCount ? QString::fromUtf8(table[channel]) : QString();
}
}  // namespace

QString ChannelCaption(int channel) { return Caption(kCaptions, channel); }

QString ChannelListCaption(int channel) { return Caption(kListCaptions, channel); }
