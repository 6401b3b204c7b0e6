/*
 * Declares a station filter that stores base and rover query values through its setters and tests
 * base and rover records against them.
 */
#pragma once

#include <string>

#include "StationInfoMsg.pb.h"

// The main window's station filter, filled from the display's query values.
class DistinguishStationRequest
{
public:
    DistinguishStationRequest();

    void SetBaseAccessPoint(std::string accessPoint);
    void SetBSRequestType(int type);
    void SetRoverAccessPoint(std::string accessPoint);
    void SetRoverStationName(std::string name);
    void SetMSRequestType(int type);

    bool DistinguishBSInfoByCondition(const StationInfoMsg::BaseStationInfo& info);
    bool DistinguishMSInfoByCondition(const StationInfoMsg::RoverStationInfo& info);

private:
    std::string m_BaseAccessPoint;
    // Both request types start at 0, which passes every record until a setter changes them.
    int m_BSRequestType = 0;
    std::string m_RoverAccessPoint;
    std::string m_RoverStationName;
    int m_MSRequestType = 0;
};
