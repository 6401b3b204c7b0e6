#pragma once

// Hands a page answer to the display's fill as the main window does: the answer is
// built by the test as a value and read by the display during the call. The tests
// that fill through these need no change when the fills' argument type does.

#include "DisplayWidget.h"

namespace OrvaneTest {

inline void FillBases(DisplayWidget& display, const StationInfoMsg::BaseStationInfoResponse& answer, int sessionId)
{
    StationInfoMsg::BaseStationInfoResponse copy(answer);
    display.SetBaseStationInfo(&copy, sessionId);
}

inline void FillRovers(DisplayWidget& display, const StationInfoMsg::RoverStationInfoResponse& answer, int sessionId)
{
    StationInfoMsg::RoverStationInfoResponse copy(answer);
    display.SetRoverStationInfo(&copy, sessionId);
}

}  // namespace OrvaneTest
