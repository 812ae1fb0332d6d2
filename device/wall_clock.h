// The device's date and time of day, as the Today screen and the taskbar show them.
#pragma once

#include "platform/text/wide.h"

#include <cstdint>

namespace device {

struct WallTime {
    int year;
    int month;   // 1 to 12
    int day;     // 1 to 31
    int weekday; // 0 Sunday to 6 Saturday
    int hour;    // 0 to 23
    int minute;
};

// With the virtual clock, a fixed morning plus the device time since boot, so that headless runs
// show the same screen every time; with the real clock, the host's local time.
WallTime CurrentWallTime();

// Host milliseconds until the host's local time of day shows the next minute (at least 1).
std::uint64_t MillisUntilNextMinute();

// "9:05" and "Monday, June 4, 2007".
WideStr FormatTimeOfDay(const WallTime& time);
WideStr FormatLongDate(const WallTime& time);

} // namespace device
