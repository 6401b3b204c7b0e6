#include "MapStations.h"

#include <QAbstractItemModel>
#include <QCoreApplication>

#include "MapWidget.h"
#include "StationRows.h"

namespace {

// Columns of the tables as their pages write them.
namespace BaseColumn { constexpr int Name = 0, State = 4, B = 6, L = 7, H = 8; }
namespace RoverColumn { constexpr int Name = 0, B = 13, L = 14, H = 15; }
namespace PPPRAColumn { constexpr int Name = 1, State = 4, L = 21, B = 22, H = 23; }
namespace UpdColumn { constexpr int Name = 1, Online = 8, B = 10, L = 11, H = 12; }

// Base drawings carry this status on the Baidu map: fixed, float or single, other.
constexpr int kStatusCaster = 0;
constexpr int kStatusFixed = 4;
constexpr int kStatusFloat = 3;
constexpr int kStatusOther = 2;

QString Cell(const QAbstractItemModel& model, int row, int column)
{
    return model.index(row, column).data().toString();
}

double Number(const QAbstractItemModel& model, int row, int column)
{
    return Cell(model, row, column).toDouble();
}

QString DisplayText(const char* source)
{
    return QCoreApplication::translate("DisplayWidget", source);
}

int PPPRAStatus(const QString& state)
{
    if (state == DisplayText(QT_TRANSLATE_NOOP("DisplayWidget", "固定")))
        return kStatusFixed;
    if (state == DisplayText(QT_TRANSLATE_NOOP("DisplayWidget", "单点"))
        || state == DisplayText(QT_TRANSLATE_NOOP("DisplayWidget", "浮动")))
        return kStatusFloat;
    return kStatusOther;
}

} // namespace

QVector<MapStation> BaseStationsForMap(const QAbstractItemModel& model)
{
    QVector<MapStation> stations;
    for (int row = 0; row < model.rowCount(); ++row) {
        const QString state = Cell(model, row, BaseColumn::State);
        if (state != OnlineStatusText(1) && state != QLatin1String("Online"))
            continue;
        const QString name = Cell(model, row, BaseColumn::Name);
        if (name.isEmpty())
            break;
        stations.append({MapStation::Base, name, ParseDegreeMinuteSecond(Cell(model, row, BaseColumn::B)),
                         ParseDegreeMinuteSecond(Cell(model, row, BaseColumn::L)),
                         Number(model, row, BaseColumn::H), kStatusCaster});
    }
    return stations;
}

QVector<MapStation> RoverStationsForMap(const QAbstractItemModel& model)
{
    QVector<MapStation> stations;
    for (int row = 0; row < model.rowCount(); ++row) {
        const QString name = Cell(model, row, RoverColumn::Name);
        if (name.isEmpty())
            break;
        stations.append({MapStation::Rover, name, ParseDegreeMinuteSecond(Cell(model, row, RoverColumn::B)),
                         ParseDegreeMinuteSecond(Cell(model, row, RoverColumn::L)),
                         Number(model, row, RoverColumn::H), 0});
    }
    return stations;
}

bool HasRoverForMap(const QAbstractItemModel& model)
{
    return model.rowCount() > 0 && !Cell(model, 0, RoverColumn::Name).isEmpty();
}

QVector<MapStation> PPPRAStationsForMap(const QAbstractItemModel& model)
{
    QVector<MapStation> stations;
    for (int row = 0; row < model.rowCount(); ++row) {
        const QString name = Cell(model, row, PPPRAColumn::Name);
        if (name.isEmpty())
            break;
        stations.append({MapStation::Base, name, Number(model, row, PPPRAColumn::B), Number(model, row, PPPRAColumn::L),
                         Number(model, row, PPPRAColumn::H), PPPRAStatus(Cell(model, row, PPPRAColumn::State))});
    }
    return stations;
}

QVector<MapStation> UpdStationsForMap(const QAbstractItemModel& model)
{
    QVector<MapStation> stations;
    for (int row = 0; row < model.rowCount(); ++row) {
        if (Cell(model, row, UpdColumn::Online).toInt(nullptr, 10) == 0)
            continue;
        const QString name = Cell(model, row, UpdColumn::Name);
        if (name.isEmpty())
            break;
        stations.append({MapStation::Base, name, Number(model, row, UpdColumn::B), Number(model, row, UpdColumn::L),
                         Number(model, row, UpdColumn::H), kStatusFixed});
    }
    return stations;
}

double ParseDegreeMinuteSecond(const QString& text)
{
    const QStringList degreeParts = text.split(QChar(0x00B0), Qt::KeepEmptyParts);
    const int degrees = degreeParts.first().toInt(nullptr, 10);
    const QStringList minuteParts = degreeParts.last().split('\'', Qt::KeepEmptyParts);
    int minutes = minuteParts.first().toInt(nullptr, 10);
    QString secondText = minuteParts.last();
    double seconds = secondText.remove('"').toDouble();
    if (degreeParts.first().startsWith('-')) {
        minutes = -minutes;
        seconds = -seconds;
    }
    return degrees + minutes / 60.0 + seconds / 3600.0;
}

void DrawMapStations(MapWidget& map, const QVector<MapStation>& stations)
{
    for (const MapStation& station : stations) {
        const std::string name = station.name.toStdString();
        if (station.kind == MapStation::Rover)
            map.DrawMoveStation(name.c_str(), station.b, station.l, station.h);
        else
            map.DrawBaseStation(name.c_str(), station.b, station.l, station.h, station.status);
    }
}
