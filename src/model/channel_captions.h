#pragma once

#include <QString>

// The captions of the nine channels as the window is designed, in channel order (channels.h).
// A language file may replace them on the components; these are the built-in ones.

// The relative-readings menu's: "Ускорение X", "Угловая скорость X", "Угол X", ...
QString ChannelCaption(int channel);
// The channel list's, shorter for the right-hand panel: "Ускорение X", "Угл. скор. X", "Фx", ...
QString ChannelListCaption(int channel);
