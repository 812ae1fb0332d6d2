// The device's wall clock.
#include "device/wall_clock.h"

#include "platform/kernel/scheduler.h"

#include <array>
#include <chrono>
#include <ctime>
#include <string>

namespace device {
namespace {

// Days from 1970-01-01 to a civil date, and back (proleptic Gregorian calendar).
long long DaysFromCivil(int year, int month, int day) {
    // Years are counted from March, so a leap day comes last and shifts no later month: February
    // 2007 belongs to 2006.
    year -= month <= 2;
    // An era is 400 years, or 146097 days. Division truncates toward zero, so negative years are
    // lowered first: year -1 gives era -1, not 0.
    const long long era = (year >= 0 ? year : year - 399) / 400;
    const long long yearOfEra = year - era * 400;
    // With March as month 0, June is 3: (153 * 3 + 2) / 5 = 92 days before it, so June 4 is day
    // 95.
    const long long dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const long long dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // Shifts the count from 0000-03-01 to 1970-01-01; 2007-06-04 gives 13668.
    return era * 146097 + dayOfEra - 719468;
}

WallTime FromDays(long long days, long long minuteOfDay) {
    days += 719468;
    const long long era = (days >= 0 ? days : days - 146096) / 146097;
    const long long dayOfEra = days - era * 146097;
    // Leap days are taken out before dividing, or an era's last days would slip into the next
    // year. Day 2651 gives 2650 / 365 = 7.
    const long long yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const long long dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    // Months count from March again: day 95 gives 477 / 153 = 3, which is June.
    const long long mp = (5 * dayOfYear + 2) / 153;
    const int day = static_cast<int>(dayOfYear - (153 * mp + 2) / 5 + 1);
    const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    const int year = static_cast<int>(yearOfEra + era * 400 + (month <= 2));
    // 1970-01-01 was a Thursday, hence the 4; adding 7 keeps earlier days from going negative. Day
    // 13668 gives 15 % 7 = 1, Monday.
    const int weekday = static_cast<int>(((days - 719468) % 7 + 7 + 4) % 7);
    return WallTime{year,
                    month,
                    day,
                    weekday,
                    static_cast<int>(minuteOfDay / 60),
                    static_cast<int>(minuteOfDay % 60)};
}

} // namespace

WallTime CurrentWallTime() {
    if (kernel::GetClockMode() == kernel::ClockMode::Real) {
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        return WallTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                        local.tm_wday,        local.tm_hour,    local.tm_min};
    }
    constexpr long long kBootMinute = 9 * 60;
    // After 15 hours of device time this is 540 + 900 = 1440 minutes, so the date moves to June 5
    // at 0:00.
    const long long minutes = kBootMinute + static_cast<long long>(kernel::Now() / 60000);
    return FromDays(DaysFromCivil(2007, 6, 4) + minutes / (24 * 60), minutes % (24 * 60));
}

std::uint64_t MillisUntilNextMinute() {
    // Time zones are whole minutes away from UTC, so local minutes turn with UTC's.
    const auto sinceEpoch = std::chrono::duration_cast<std::chrono::milliseconds>(
                                std::chrono::system_clock::now().time_since_epoch())
                                .count();
    constexpr long long kMinute = 60000;
    // Exactly on a minute this gives 60000 rather than 0, so a caller that waits this long does
    // not spin.
    return static_cast<std::uint64_t>(kMinute - (sinceEpoch % kMinute + kMinute) % kMinute);
}

WideStr FormatTimeOfDay(const WallTime& time) {
    const std::string minute = (time.minute < 10 ? "0" : "") + std::to_string(time.minute);
    return Utf8ToWide(std::to_string(time.hour) + ":" + minute);
}

WideStr FormatLongDate(const WallTime& time) {
    static constexpr std::array<const char*, 7> kDays{"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                      "Thursday", "Friday", "Saturday"};
    static constexpr std::array<const char*, 12> kMonths{
        "January", "February", "March",     "April",   "May",      "June",
        "July",    "August",   "September", "October", "November", "December"};
    // Out-of-range fields cannot index past the tables: weekday 7 wraps to Sunday, and month 13
    // shows as January.
    const int weekday = (time.weekday % 7 + 7) % 7;
    const int month = time.month >= 1 && time.month <= 12 ? time.month - 1 : 0;
    return Utf8ToWide(std::string(kDays[static_cast<std::size_t>(weekday)]) + ", " +
                      kMonths[static_cast<std::size_t>(month)] + " " + std::to_string(time.day) +
                      ", " + std::to_string(time.year));
}

} // namespace device
