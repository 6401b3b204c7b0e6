#pragma once

// Builders for the parts of the station messages that the display and row
// tests fill their pages from.

namespace OrvaneTest {

// A GPS time of a station message: StationInfoMsg::GpsTime takes a fractional
// second, PPPRAInfoMsg::GPSTime a whole one.
template <typename Time, typename Second>
void SetGpsTime(Time* time, int year, int month, int day, int hour, int minute, Second second)
{
    time->set_year(year);
    time->set_month(month);
    time->set_day(day);
    time->set_hour(hour);
    time->set_minute(minute);
    time->set_second(second);
}

}  // namespace OrvaneTest
