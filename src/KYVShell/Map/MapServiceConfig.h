#pragma once
// The outside map services, read from "KYVMapConfig.json" beside the executable:
// the Baidu Maps API script and its key, and the raster tile server of the
// Leaflet page. The client supplies none of them itself and never writes the file.

#include <QByteArray>
#include <QString>
#include <QStringList>

struct MapServiceConfig
{
    QString baiduScriptUrl;   // the API script without the key
    QString baiduKey;
    QString tileUrlTemplate;  // Leaflet's form: {z}, {x}, {y}, optionally {s}
    QString tileSubdomains;
    QString tileAttribution;  // plain text

    bool BaiduConfigured() const { return !baiduScriptUrl.isEmpty() && !baiduKey.isEmpty(); }
    bool TilesConfigured() const { return !tileUrlTemplate.isEmpty(); }
};

// Which service a reader is about: each view reads and reports its own members.
enum class MapService { Baidu, Tiles };

// Reads the JSON text; every member that is missing or refused is left empty
// and named in problems (never with its value).
MapServiceConfig ParseMapServiceConfig(const QByteArray& json, MapService service, QStringList* problems);

// Reads the file at path and logs each problem once; a missing or broken file
// leaves the service not configured.
MapServiceConfig ReadMapServiceConfig(const QString& path, MapService service);

// "KYVMapConfig.json" in the executable's folder.
QString MapServiceConfigPath();

// The script a view puts into its page at document creation: one object,
// window.KYVMapConfig, with the members of its service (absent when not configured).
QString MapServiceConfigScript(const MapServiceConfig& config, MapService service);
