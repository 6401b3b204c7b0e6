#pragma once
// Leaves out the rover draws a web map page would ignore. Every script run in a
// page leaves its compiled script behind until the page's next full garbage
// collection, which at the display timer's 18 rover draws a second comes late: the
// page process grew by some 48 MB an hour though the rovers stood still. A rover draw
// whose text is the one last sent for that rover changes nothing on the page (it
// keeps a marker that has not moved), so it is sent again only after a while, which
// brings a marker back after the page's own clear button took it away. A rover
// delete or clear, and every new document of the page, forgets what was sent.
// Base draws always go: they come only with an online notice or a new page, never
// once a second, and the page's clear button may have taken away what was sent.

#include <QHash>
#include <QString>

// What a script does to the stations of a page. Other calls pass unfiltered.
struct MapStationCall
{
    enum Kind { Other, DrawBase, DrawRover, DeleteBase, DeleteRover, ClearBases, ClearRovers, ClearAll };
    Kind kind = Other;
    QString name;  // the station's, for a draw or delete
};

class MapCallFilter
{
public:
    // How long an unchanged rover draw is held back before it is sent again.
    static constexpr qint64 kDefaultResendAfterMs = 30000;

    explicit MapCallFilter(qint64 resendAfterMs = kDefaultResendAfterMs);

    // True when the script is to go to the page; nowMs on a monotonic clock.
    bool Pass(const MapStationCall& call, const QString& script, qint64 nowMs);
    // The page has a new document: whatever was sent before is gone or may be lost.
    void Forget();

private:
    struct Sent
    {
        QString script;
        qint64 atMs = 0;
    };
    bool PassRoverDraw(const QString& name, const QString& script, qint64 nowMs);

    qint64 m_ResendAfterMs;
    QHash<QString, Sent> m_Rovers;
};
