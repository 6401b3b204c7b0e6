#include "MapCallFilter.h"

MapCallFilter::MapCallFilter(qint64 resendAfterMs)
    : m_ResendAfterMs(resendAfterMs)
{
}

bool MapCallFilter::Pass(const MapStationCall& call, const QString& script, qint64 nowMs)
{
    switch (call.kind) {
    case MapStationCall::DrawBase: return PassDraw(m_Bases, call.name, script, nowMs);
    case MapStationCall::DrawRover: return PassDraw(m_Rovers, call.name, script, nowMs);
    case MapStationCall::DeleteBase: m_Bases.remove(call.name); break;
    case MapStationCall::DeleteRover: m_Rovers.remove(call.name); break;
    case MapStationCall::ClearBases: m_Bases.clear(); break;
    case MapStationCall::ClearRovers: m_Rovers.clear(); break;
    case MapStationCall::ClearAll: Forget(); break;
    case MapStationCall::Other: break;
    }
    return true;
}

void MapCallFilter::Forget()
{
    m_Bases.clear();
    m_Rovers.clear();
}

bool MapCallFilter::PassDraw(QHash<QString, Sent>& sent, const QString& name, const QString& script, qint64 nowMs)
{
    const auto it = sent.constFind(name);
    if (it != sent.constEnd() && it->script == script && nowMs - it->atMs < m_ResendAfterMs)
        return false;
    sent.insert(name, Sent{script, nowMs});
    return true;
}
