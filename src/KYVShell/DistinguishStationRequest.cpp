#include "DistinguishStationRequest.h"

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

bool DistinguishStationRequest::DistinguishBSInfoByCondition(const StationInfoMsg::BaseStationInfo&)
{
    // Not built yet: always false.
    return false;
}

bool DistinguishStationRequest::DistinguishMSInfoByCondition(const StationInfoMsg::RoverStationInfo&)
{
    // Not built yet: always false.
    return false;
}
