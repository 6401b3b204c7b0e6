/*
 * Reads the outside map service settings from a JSON file beside the executable and turns them
 * into a script for a page. ReadMapServiceConfig opens the file and hands its text to
 * ParseMapServiceConfig. That function reads only the members of the service asked for, through
 * Member and the accept checks, and collects problems, which the reader then logs.
 * MapServiceConfigScript writes the accepted members of one service as a JavaScript assignment on
 * window.
 */
#include "MapServiceConfig.h"

#include <QFile>
#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

#include <fcntl.h>

#include "Log.h"
#include "PlatformPath.h"
#include "RegularQFile.h"

namespace {

const char kFileName[] = "KYVMapConfig.json";

const char* ServiceName(MapService service)
{
    return service == MapService::Baidu ? "Baidu map" : "Google map";
}

// Only the name localhost, in any case, or a literal loopback address counts. Any other host name
// gives a null address and is refused; it is not resolved.
bool IsLoopbackHost(const QString& host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

// The page runs the code at this address: https, or http to this machine.
bool AcceptScriptUrl(const QString& text)
{
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("https") || (scheme == QLatin1String("http") && IsLoopbackHost(url.host()));
}

bool AcceptTileTemplate(const QString& text)
{
    // The scheme check ignores case, but the placeholders must match as written, so {X} does not
    // count as {x}. {s} is not required.
    const QString lower = text.toLower();
    if (!lower.startsWith(QLatin1String("https://")) && !lower.startsWith(QLatin1String("http://")))
        return false;
    for (const char* part : {"{x}", "{y}", "{z}"}) {
        if (!text.contains(QLatin1String(part)))
            return false;
    }
    return true;
}

// A string member. Missing (when needed), not a string, empty (when needed) or
// refused: an empty text and a problem named by its key.
QString Member(const QJsonObject& object, const char* key, bool needed, bool (*accept)(const QString&),
               QStringList* problems)
{
    const QJsonValue value = object.value(QLatin1String(key));
    // The checks run in order and stop at the first that fails: missing, then not a string or
    // needed and empty, then refused. Each failure adds one problem naming only the key. A member
    // that is not needed may be an empty string.
    if (value.isUndefined()) {
        if (needed)
            problems->append(QString("%1 missing").arg(key));
        return QString();
    }
    if (!value.isString() || (needed && value.toString().isEmpty())) {
        problems->append(QString("%1 is not a text").arg(key));
        return QString();
    }
    if (accept && !accept(value.toString())) {
        problems->append(QString("%1 refused").arg(key));
        return QString();
    }
    return value.toString();
}

} // namespace

MapServiceConfig ParseMapServiceConfig(const QByteArray& json, MapService service, QStringList* problems)
{
    MapServiceConfig config;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    // A parse error, or a document whose top level is not an object, gives one problem and an
    // empty config.
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        problems->append(QString("%1 is not a JSON object").arg(kFileName));
        return config;
    }
    const QJsonObject object = document.object();
    // Both Baidu members are read before judging, so each bad one is reported. A half-filled
    // result is then emptied, so a URL never travels without a key or the reverse.
    if (service == MapService::Baidu) {
        config.baiduScriptUrl = Member(object, "baidu_script_url", true, AcceptScriptUrl, problems);
        config.baiduKey = Member(object, "baidu_key", true, nullptr, problems);
        if (!config.BaiduConfigured())
            config = MapServiceConfig();
    } else {
        config.tileUrlTemplate = Member(object, "tile_url_template", true, AcceptTileTemplate, problems);
        // The optional tile members are read only with an accepted template, so their problems are
        // not reported otherwise.
        if (config.TilesConfigured()) {
            config.tileSubdomains = Member(object, "tile_subdomains", false, nullptr, problems);
            config.tileAttribution = Member(object, "tile_attribution", false, nullptr, problems);
        }
    }
    return config;
}

MapServiceConfig ReadMapServiceConfig(const QString& path, MapService service)
{
    QFile file;
    QString error;
    // A file that cannot be opened is logged with its error and leaves the service not configured.
    // It adds nothing to the problems.
    if (!OpenRegular(file, path, O_RDONLY, QIODevice::ReadOnly, &error)) {
        Log_Warn("%s: no %s (%s), not configured", ServiceName(service), kFileName, error.toUtf8().constData());
        return MapServiceConfig();
    }
    QStringList problems;
    const MapServiceConfig config = ParseMapServiceConfig(file.readAll(), service, &problems);
    for (const QString& problem : problems)
        Log_Warn("%s: %s: %s", ServiceName(service), kFileName, problem.toUtf8().constData());
    // Every needed member that is missing or bad adds a problem. No problems therefore means the
    // service is configured, and no further line is logged.
    if (problems.isEmpty())
        return config;
    if (service == MapService::Baidu ? !config.BaiduConfigured() : !config.TilesConfigured())
        Log_Warn("%s: not configured", ServiceName(service));
    return config;
}

QString MapServiceConfigPath()
{
    return QString::fromStdString(GetExeDirectory()) + '/' + kFileName;
}

QString MapServiceConfigScript(const MapServiceConfig& config, MapService service)
{
    QJsonObject object;
    // Only the members of the service asked for are written. When that service is not configured
    // the object stays empty and the script is window.KYVMapConfig = {};.
    if (service == MapService::Baidu && config.BaiduConfigured()) {
        object.insert("baidu_script_url", config.baiduScriptUrl);
        object.insert("baidu_key", config.baiduKey);
    } else if (service == MapService::Tiles && config.TilesConfigured()) {
        object.insert("tile_url_template", config.tileUrlTemplate);
        // Subdomains are left out when empty. The attribution is always written, as an empty
        // string when none was given.
        if (!config.tileSubdomains.isEmpty())
            object.insert("tile_subdomains", config.tileSubdomains);
        object.insert("tile_attribution", config.tileAttribution);
    }
    // JSON is a JavaScript expression; U+2028/U+2029 are legal in both since ES2019.
    return QStringLiteral("window.KYVMapConfig = ") + QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact))
           + QStringLiteral(";");
}
