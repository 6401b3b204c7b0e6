/*
 * Keeps the filter values of one base-station query and one rover query, and tests one decoded
 * station record at a time against them. The setters only store values; the two Distinguish
 * methods read them on every call, so a record is judged by whatever was set last. The base test
 * switches on a request type that combines an online-status check with an exact access-point
 * match. The rover test groups its types in threes, where each group gives the same result and is
 * decided by name, access point, or both.
 */
#include "DistinguishStationRequest.h"

#include <cstdio>
#include <utility>

DistinguishStationRequest::DistinguishStationRequest() = default;

void DistinguishStationRequest::SetBaseAccessPoint(std::string accessPoint)
{
    m_BaseAccessPoint = std::move(accessPoint);
}

void DistinguishStationRequest::SetBSRequestType(int type)
{
    m_BSRequestType = type;
}

void DistinguishStationRequest::SetRoverAccessPoint(std::string accessPoint)
{
    m_RoverAccessPoint = std::move(accessPoint);
}

void DistinguishStationRequest::SetRoverStationName(std::string name)
{
    m_RoverStationName = std::move(name);
}

void DistinguishStationRequest::SetMSRequestType(int type)
{
    m_MSRequestType = type;
}

bool DistinguishStationRequest::DistinguishBSInfoByCondition(const StationInfoMsg::BaseStationInfo& info)
{
    // named is false when the filter text is empty, so types 3 to 5 then reject every record.
    // Example: with filter "A1", a record with access point "A1" and online_status 0 passes types
    // 0, 2, 3 and 5, and fails 1 and 4.
    const bool named = !m_BaseAccessPoint.empty() && info.access_point() == m_BaseAccessPoint;
    // -1 prints a debug line and rejects; any type below -1 or above 5 rejects silently through
    // default.
    switch (m_BSRequestType) {
    case -1:
        std::printf("DistinguishStationRequest::DistinguishBSInfoByCondition::debug  m_BSRequestType is error \n");
        return false;
    case 0: return true;
    case 1: return info.online_status() == 1;
    case 2: return info.online_status() == 0;
    case 3: return named;
    case 4: return named && info.online_status() == 1;
    case 5: return named && info.online_status() == 0;
    default: return false;
    }
}

bool DistinguishStationRequest::DistinguishMSInfoByCondition(const StationInfoMsg::RoverStationInfo& info)
{
    // An empty filter text matches nothing, not even an empty field.
    const bool named = !m_RoverStationName.empty() && info.rover_station_name() == m_RoverStationName;
    const bool mounted = !m_RoverAccessPoint.empty() && info.access_point() == m_RoverAccessPoint;
    // Online status plays no part for rovers: 0 to 2 pass everything, 3 to 5 need the name, 6 to 8
    // the access point, 9 to 11 both. Anything else rejects.
    switch (m_MSRequestType) {
    case -1:
        // The text names the base-station test too; it is kept letter for letter.
        std::printf("DistinguishStationRequest::DistinguishBSInfoByCondition::debug  m_MSRequestType is error \n");
        return false;
    case 0:
    case 1:
    case 2: return true;
    case 3:
    case 4:
    case 5: return named;
    case 6:
    case 7:
    case 8: return mounted;
    case 9:
    case 10:
    case 11: return named && mounted;
    default: return false;
    }
}
