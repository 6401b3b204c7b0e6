#pragma once
// Which rows of the display's station tables go on the map, and how: one walk
// per table, reading the cell texts as the tables show them. Pure: they read a
// model and touch no widget; the display hands the result to the map. A
// coordinate or height cell that holds no number gives NaN, which the map
// leaves undrawn; whether a position can be shown is the map's decision alone.

#include <QString>
#include <QVector>

class MapWidget;
class QAbstractItemModel;

struct MapStation
{
    enum Kind { Base, Rover };
    Kind kind;
    QString name;
    double b;  // latitude, degrees
    double l;  // longitude, degrees
    double h;  // metres
    int status;
};

// Base rows whose state is online ("在线" as translated, or "Online"); the
// walk ends at such a row without a name.
QVector<MapStation> BaseStationsForMap(const QAbstractItemModel& model);
// Every rover row up to the first without a name.
QVector<MapStation> RoverStationsForMap(const QAbstractItemModel& model);
// Whether that walk finds a rover at all (its first row has a name): cheap.
bool HasRoverForMap(const QAbstractItemModel& model);
// Every PPP-RTK station row up to the first without a name; status 4 fixed,
// 3 single or float, else 2.
QVector<MapStation> PPPRAStationsForMap(const QAbstractItemModel& model);
// UPD client rows whose online column is a number other than 0, status 4; the
// walk ends at such a row without a name.
QVector<MapStation> UpdStationsForMap(const QAbstractItemModel& model);

// Degrees from the tables' texts D°MM'S.SSSSSS" and -D°MM'S.SSSSSS"; a minus
// sign on the degrees applies to minutes and seconds too, also for -0°.
double ParseDegreeMinuteSecond(const QString& text);

// Draws each station on the current map, in one batch of scripts; the whole UTF-8
// name travels.
void DrawMapStations(MapWidget& map, const QVector<MapStation>& stations);
