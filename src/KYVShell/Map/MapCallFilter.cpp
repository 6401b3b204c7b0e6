/*
 * Pass sorts each station call by kind: a rover draw is checked against the last text sent for
 * that rover name, rover deletes and clears drop what is remembered, and every other call passes
 * unchanged.
 */
#include "MapCallFilter.h"

MapCallFilter::MapCallFilter(qint64 resendAfterMs)
    : m_ResendAfterMs(resendAfterMs)
{
}

bool MapCallFilter::Pass(const MapStationCall& call, const QString& script, qint64 nowMs)
{
    switch (call.kind) {
    case MapStationCall::DrawRover: return PassRoverDraw(call.name, script, nowMs);
    case MapStationCall::DeleteRover: m_Rovers.remove(call.name); break;
    case MapStationCall::ClearRovers:
    case MapStationCall::ClearAll: Forget(); break;
    case MapStationCall::DrawBase:
    case MapStationCall::DeleteBase:
    case MapStationCall::ClearBases:
    case MapStationCall::Other: break;
    }
    return true;
}

void MapCallFilter::Forget()
{
    m_Rovers.clear();
}

bool MapCallFilter::PassRoverDraw(const QString& name, const QString& script, qint64 nowMs)
{
    const auto it = m_Rovers.constFind(name);
    // Held only for the same rover and text within the window. With 30000 ms, a repeat at 10000 is
    // held, and one at 30000 goes and restarts the window.
    if (it != m_Rovers.constEnd() && it->script == script && nowMs - it->atMs < m_ResendAfterMs)
        return false;
    m_Rovers.insert(name, Sent{script, nowMs});
    return true;
}
