#pragma once

#include <string>

#include <QMetaType>

// A station filter as the display hands it to the main window: a base-station
// filter, or a rover filter when roverQuery is set.
struct KYVStationQueryInfo
{
    bool roverQuery = false;
    std::string accessPoint;
    std::string roverName;
    int roverQueryType = 0;
    int baseQueryType = 0;
};

Q_DECLARE_METATYPE(KYVStationQueryInfo)
