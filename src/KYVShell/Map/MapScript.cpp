/*
 * Builds each page call as text of the form name(arg,arg,...), with station names made into quoted
 * literals and numbers written in fixed notation, and joins several calls into one run. The Baidu
 * and Google pages take different argument lists under the same function names: the Google base
 * draw adds a fill opacity, and the Google rover draw reorders its arguments and leaves out the
 * height.
 */
#include "MapScript.h"

#include <QStringList>

namespace {

// Coverage radius in metres that both pages draw around a base station.
constexpr int kBaseCoverageRadius = 20000;
// Status value the client always sends to the pages that ignore it.
constexpr int kUnusedStatus = 0;
constexpr double kGoogleFillOpacity = 0.20;

// Fixed notation with 8 decimals by default, never an exponent: 31.2 gives 31.20000000.
QString Fixed(double value, int decimals = 8)
{
    return QString::number(value, 'f', decimals);
}

QString Call(const char* function, const QStringList& arguments)
{
    // Arguments are joined by bare commas: a function f with a quoted name and 1 gives
    // f("name",1).
    return QString::fromLatin1(function) + '(' + arguments.join(',') + ')';
}

} // namespace

QString MapScriptStringLiteral(const QString& text)
{
    QString out;
    out.reserve(text.size() + 2);
    out += '"';
    for (const QChar c : text) {
        // Works on UTF-16 units. Surrogates match no case below and are copied as they are, so
        // characters beyond the BMP come through whole.
        const ushort u = c.unicode();
        switch (u) {
        case '"': out += QLatin1String("\\\""); break;
        case '\\': out += QLatin1String("\\\\"); break;
        case '\n': out += QLatin1String("\\n"); break;
        case '\r': out += QLatin1String("\\r"); break;
        case '\t': out += QLatin1String("\\t"); break;
        default:
            if (u < 0x20 || u == 0x7f || u == 0x2028 || u == 0x2029)
                out += QString::asprintf("\\u%04x", u);
            else
                out += c;
        }
    }
    out += '"';
    return out;
}

QString BaiduDrawBaseStationScript(const QString& name, double b, double l, double h, int status)
{
    return Call("draw_base_station", {MapScriptStringLiteral(name), Fixed(b), Fixed(l), Fixed(h),
                                      QString::number(status), QString::number(kBaseCoverageRadius)});
}

QString BaiduDrawMoveStationScript(const QString& name, double b, double l, double h)
{
    return Call("draw_move_station", {MapScriptStringLiteral(name), Fixed(b), Fixed(l), Fixed(h),
                                      QString::number(kUnusedStatus)});
}

QString GoogleDrawBaseStationScript(const QString& name, double b, double l, double h)
{
    return Call("draw_base_station", {MapScriptStringLiteral(name), Fixed(b), Fixed(l), Fixed(h),
                                      QString::number(kUnusedStatus), Fixed(kGoogleFillOpacity, 2),
                                      QString::number(kBaseCoverageRadius)});
}

QString GoogleDrawMoveStationScript(const QString& name, double b, double l)
{
    // Latitude and longitude come before the name here, unlike the Baidu rover call, and no height
    // is sent.
    return Call("draw_move_station", {Fixed(b), Fixed(l), MapScriptStringLiteral(name),
                                      QString::number(kUnusedStatus)});
}

QString DeleteBaseStationScript(const QString& name)
{
    return Call("delete_base_station", {MapScriptStringLiteral(name)});
}

QString DeleteMoveStationScript(const QString& name)
{
    return Call("delete_move_station", {MapScriptStringLiteral(name)});
}

QString SetMapCenterScript(double latitude, double longitude)
{
    return Call("set_map_center", {Fixed(latitude), Fixed(longitude)});
}

QString ClearStationsScript()
{
    return QStringLiteral("clear_stations()");
}

QString ClearBaseStationsScript()
{
    return QStringLiteral("clear_baseStations()");
}

QString ClearRoverStationsScript()
{
    return QStringLiteral("clear_roverStations()");
}

QString JoinMapScripts(const QStringList& scripts)
{
    // One script runs unwrapped, so its error is raised as usual. An empty list falls through to
    // the loop and gives an empty text.
    if (scripts.size() == 1)
        return scripts.first();
    QString joined;
    // Rethrowing from setTimeout reports the error in a later run, outside the try. The blocks
    // after a failing one still run: two scripts give two try blocks in their order.
    for (const QString& script : scripts) {
        // The line break ends a comment the script may end with.
        joined += QLatin1String("try {\n") + script
                  + QLatin1String("\n} catch (e) { setTimeout(function () { throw e; }, 0); }\n");
    }
    return joined;
}
