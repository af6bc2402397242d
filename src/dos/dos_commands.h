// Alt-R (a DOS command or shell), Alt-T and Alt-D (time and date stamps).
#pragma once

#include <string>

#include "platform/platform.h"

namespace koz {

// "14:05", or "2:05 PM" on the 12-hour clock.
std::string time_stamp_text(const platform::DosTime& t, bool ampm);
// "August 17, 1990", or "17 August 1990" with the day first.
std::string date_stamp_text(const platform::DosDate& d, bool day_first);

}  // namespace koz
