/*
 * Fixes the date and time for page headers once, from SOURCE_DATE_EPOCH in UTC or else from the
 * local clock.
 */
#include "cli/HeadlessRun.h"

#include <cstdlib>
#include <ctime>

#include "cli/SourceDate.h"

namespace telvaran {

FixedClock RunClock() {
    std::time_t now = std::time(nullptr);
    bool utc = false;
    if (const char* epoch = std::getenv("SOURCE_DATE_EPOCH"); epoch && *epoch) {
        // A value that does not parse keeps the current time, still shown in UTC.
        now = ParseSourceDateEpoch(epoch).value_or(now);
        utc = true;
    }
    std::tm parts{};
    if (utc) gmtime_r(&now, &parts); else localtime_r(&now, &parts);
    char date[16], time[16];
    std::strftime(date, sizeof date, "%m-%d-%Y", &parts);
    std::strftime(time, sizeof time, "%H:%M:%S", &parts);
    return FixedClock(date, time);
}

}  // namespace telvaran
