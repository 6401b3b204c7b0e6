#include "MapCallFilter.h"

MapCallFilter::MapCallFilter(qint64 resendAfterMs)
    : m_ResendAfterMs(resendAfterMs)
{
}

bool MapCallFilter::Pass(const MapStationCall& call, const QString& script, qint64 nowMs)
{
    switch (call.kind) {
    case MapStationCall::DrawBase: return PassDraw(m_Bases, m_DeletedBases, call.name, script, nowMs);
    case MapStationCall::DrawRover: return PassDraw(m_Rovers, m_DeletedRovers, call.name, script, nowMs);
    case MapStationCall::DeleteBase: Delete(m_Bases, m_DeletedBases, call.name); break;
    case MapStationCall::DeleteRover: Delete(m_Rovers, m_DeletedRovers, call.name); break;
    case MapStationCall::ClearBases:
        m_Bases.clear();
        m_DeletedBases.clear();
        break;
    case MapStationCall::ClearRovers:
        m_Rovers.clear();
        m_DeletedRovers.clear();
        break;
    case MapStationCall::ClearAll: Forget(); break;
    case MapStationCall::Other: break;
    }
    return true;
}

void MapCallFilter::Forget()
{
    m_Bases.clear();
    m_Rovers.clear();
    Settle();
}

bool MapCallFilter::TakeBack(const MapStationCall& draw, const QString& script)
{
    const bool base = draw.kind == MapStationCall::DrawBase;
    if (!base && draw.kind != MapStationCall::DrawRover)
        return false;
    QHash<QString, Sent>& deleted = base ? m_DeletedBases : m_DeletedRovers;
    const auto it = deleted.find(draw.name);
    if (it == deleted.end() || it->script != script)
        return false;
    (base ? m_Bases : m_Rovers).insert(draw.name, *it);
    deleted.erase(it);
    return true;
}

void MapCallFilter::Settle()
{
    m_DeletedBases.clear();
    m_DeletedRovers.clear();
}

bool MapCallFilter::PassDraw(QHash<QString, Sent>& sent, QHash<QString, Sent>& deleted, const QString& name,
                             const QString& script, qint64 nowMs)
{
    deleted.remove(name);
    const auto it = sent.constFind(name);
    if (it != sent.constEnd() && it->script == script && nowMs - it->atMs < m_ResendAfterMs)
        return false;
    sent.insert(name, Sent{script, nowMs});
    return true;
}

// Only a delete that took a drawn marker away can be taken back; after one that
// found nothing, the station's earlier delete stands.
void MapCallFilter::Delete(QHash<QString, Sent>& sent, QHash<QString, Sent>& deleted, const QString& name)
{
    const auto it = sent.find(name);
    if (it == sent.end()) {
        deleted.remove(name);
        return;
    }
    deleted.insert(name, *it);
    sent.erase(it);
}
