/*
 * Turns the rows of the display's station tables into MapStation values, and draws a list of them
 * on a MapWidget. Each table has its own walk: base and UPD rows are filtered by a state or online
 * column, rover and PPP-RTK rows are not, and each walk stops at the first kept row without a
 * name. Coordinates come either from degree-minute-second text, through Angle and
 * ParseDegreeMinuteSecond, or from decimal cells through Number. Unreadable text gives NaN, which
 * MapWidget refuses to draw.
 */
#include "MapStations.h"

#include <limits>

#include <QAbstractItemModel>

#include "MapWidget.h"
#include "StationRows.h"
#include "WebMapBackend.h"

namespace {

// Base drawings carry this status on the Baidu map: fixed, float or single, other.
constexpr int kStatusCaster = 0;
constexpr int kStatusFixed = 4;
constexpr int kStatusFloat = 3;
constexpr int kStatusOther = 2;

QString Cell(const QAbstractItemModel& model, int row, int column)
{
    // Reads the cell's display data as text. An index outside the model gives an empty string, the
    // same as an empty cell.
    return model.index(row, column).data().toString();
}

// A coordinate cell that holds no number (the fill leaves it empty for a value it has no
// text for) is read as NaN, never as 0: the map then leaves the station out instead of
// drawing it at latitude or longitude 0.
constexpr double kNoValue = std::numeric_limits<double>::quiet_NaN();

double Number(const QAbstractItemModel& model, int row, int column)
{
    bool ok = false;
    const double value = Cell(model, row, column).toDouble(&ok);
    return ok ? value : kNoValue;
}

double Angle(const QAbstractItemModel& model, int row, int column)
{
    const QString text = Cell(model, row, column);
    // The degree sign must follow at least one character, and the text before it must read as a
    // whole number: -0°30'00.0" passes. Text without the sign, or with the sign first, gives NaN
    // and is not parsed.
    const int degreeSign = text.indexOf(QChar(0x00B0));
    bool ok = false;
    if (degreeSign > 0)
        text.left(degreeSign).toInt(&ok, 10);
    return ok ? ParseDegreeMinuteSecond(text) : kNoValue;
}

// Example: a state equal to the online text for float, (true, 1), gives 3. An offline text, or any
// other text, gives 2.
int PPPRAStatus(const QString& state)
{
    // The texts the fill writes for an online station: single 0, float 1, fixed 2.
    if (state == PPPRAStationStateText(true, 2))
        return kStatusFixed;
    if (state == PPPRAStationStateText(true, 0) || state == PPPRAStationStateText(true, 1))
        return kStatusFloat;
    return kStatusOther;
}

} // namespace

QVector<MapStation> BaseStationsForMap(const QAbstractItemModel& model)
{
    QVector<MapStation> stations;
    for (int row = 0; row < model.rowCount(); ++row) {
        const QString state = Cell(model, row, BASE_COL_STATE);
        // Rows that are not online are skipped before the name check, so an unnamed offline row
        // does not end the walk. Both the translated text and the English word count as online.
        if (state != OnlineStatusText(1) && state != QLatin1String("Online"))
            continue;
        const QString name = Cell(model, row, BASE_COL_NAME);
        // An online row without a name ends the walk, and the rows after it are not read.
        if (name.isEmpty())
            break;
        // Every base station drawn from this table carries status 0, whatever the table shows.
        stations.append({MapStation::Base, name, Angle(model, row, BASE_COL_B), Angle(model, row, BASE_COL_L),
                         Number(model, row, BASE_COL_H), kStatusCaster});
    }
    return stations;
}

QVector<MapStation> RoverStationsForMap(const QAbstractItemModel& model)
{
    QVector<MapStation> stations;
    for (int row = 0; row < model.rowCount(); ++row) {
        const QString name = Cell(model, row, ROVER_COL_NAME);
        if (name.isEmpty())
            break;
        stations.append({MapStation::Rover, name, Angle(model, row, ROVER_COL_B), Angle(model, row, ROVER_COL_L),
                         Number(model, row, ROVER_COL_H), 0});
    }
    return stations;
}

bool HasRoverForMap(const QAbstractItemModel& model)
{
    // Agrees with RoverStationsForMap: that walk returns stations exactly when row 0 has a name.
    return model.rowCount() > 0 && !Cell(model, 0, ROVER_COL_NAME).isEmpty();
}

QVector<MapStation> PPPRAStationsForMap(const QAbstractItemModel& model)
{
    QVector<MapStation> stations;
    for (int row = 0; row < model.rowCount(); ++row) {
        const QString name = Cell(model, row, PPPRA_COL_NAME);
        if (name.isEmpty())
            break;
        stations.append({MapStation::Base, name, Number(model, row, PPPRA_COL_LATITUDE),
                         Number(model, row, PPPRA_COL_LONGITUDE),
                         Number(model, row, PPPRA_COL_HEIGHT), PPPRAStatus(Cell(model, row, PPPRA_COL_STATE))});
    }
    return stations;
}

QVector<MapStation> UpdStationsForMap(const QAbstractItemModel& model)
{
    QVector<MapStation> stations;
    for (int row = 0; row < model.rowCount(); ++row) {
        // Text that is not a whole number also reads as 0, so such a row is skipped like an
        // offline one.
        if (Cell(model, row, UPD_COL_ONLINE).toInt(nullptr, 10) == 0)
            continue;
        const QString name = Cell(model, row, UPD_COL_NAME);
        if (name.isEmpty())
            break;
        stations.append({MapStation::Base, name, Number(model, row, UPD_COL_B), Number(model, row, UPD_COL_L),
                         Number(model, row, UPD_COL_H), kStatusFixed});
    }
    return stations;
}

double ParseDegreeMinuteSecond(const QString& text)
{
    // Worked example: -12°30'36.0" splits into -12 and 30'36.0", then into 30 and 36.0". The minus
    // on the degree text makes minutes and seconds -30 and -36, giving -12 - 0.5 - 0.01 = -12.51.
    const QStringList degreeParts = text.split(QChar(0x00B0), Qt::KeepEmptyParts);
    const int degrees = degreeParts.first().toInt(nullptr, 10);
    const QStringList minuteParts = degreeParts.last().split('\'', Qt::KeepEmptyParts);
    int minutes = minuteParts.first().toInt(nullptr, 10);
    QString secondText = minuteParts.last();
    double seconds = secondText.remove('"').toDouble();
    // The sign is taken from the text, not from degrees, because -0 reads as 0: -0°30'00" then
    // gives -0.5 rather than 0.5.
    if (degreeParts.first().startsWith('-')) {
        minutes = -minutes;
        seconds = -seconds;
    }
    return degrees + minutes / 60.0 + seconds / 3600.0;
}

void DrawMapStations(MapWidget& map, const QVector<MapStation>& stations)
{
    // Declared before the loop, so it spans every draw below.
    MapScriptBatch batch;
    for (const MapStation& station : stations) {
        // The UTF-8 copy lives until the draw call returns, which keeps the pointer handed to the
        // map valid for that call.
        const std::string name = station.name.toStdString();
        // Rovers go to DrawMoveStation without a status. Every other kind goes to DrawBaseStation
        // with its status. The map checks the position in both cases.
        if (station.kind == MapStation::Rover)
            map.DrawMoveStation(name.c_str(), station.b, station.l, station.h);
        else
            map.DrawBaseStation(name.c_str(), station.b, station.l, station.h, station.status);
    }
}
