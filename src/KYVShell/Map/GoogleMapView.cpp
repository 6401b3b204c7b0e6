#include "GoogleMapView.h"

#include <QPointer>

#include "MapScript.h"
#include "WebMapBackend.h"

namespace {

const QUrl kPageUrl(QStringLiteral("qrc:/Resources/mapImage/googleMap.html"));

QPointer<QWidget> g_GoogleMapView;

QString Name(const char* name)
{
    return QString::fromUtf8(name);
}

} // namespace

GoogleMapView::GoogleMapView(QWidget* parent)
    : QWebEngineView(parent)
{
    InstallMapServiceConfig(this, MapService::Tiles);
}

GoogleMapView::~GoogleMapView() = default;

void GoogleMapView::LoadMapPage() { LoadMapPageInto(this, kPageUrl); }

void GoogleMapView::DrawBaseStation(const char* name, double b, double l, double h)
{
    RunMapScript(this, GoogleDrawBaseStationScript(Name(name), b, l, h));
}

void GoogleMapView::DrawMoveStation(const char* name, double b, double l, double)
{
    RunMapScript(this, GoogleDrawMoveStationScript(Name(name), b, l));
}

void GoogleMapView::DeleteBaseStation(const char* name) { RunMapScript(this, DeleteBaseStationScript(Name(name))); }
void GoogleMapView::DeleteMoveStation(const char* name) { RunMapScript(this, DeleteMoveStationScript(Name(name))); }

void GoogleMapView::SetMapCenter(double latitude, double longitude)
{
    RunMapScript(this, SetMapCenterScript(latitude, longitude));
}

void GoogleMapView::ClearStations() { RunMapScript(this, ClearStationsScript()); }
void GoogleMapView::ClearBaseStations() { RunMapScript(this, ClearBaseStationsScript()); }
void GoogleMapView::ClearRoverStations() { RunMapScript(this, ClearRoverStationsScript()); }

// The free functions reach the instance through the backend, so a stand-in view
// of a test takes the same calls.
bool GoogleMapCreate()
{
    if (g_GoogleMapView)
        return false;
    g_GoogleMapView = CurrentWebMapBackend().CreateView(KYV_MAP_TYPE_GOOGLE);
    return true;
}

QWidget* GoogleMapGetWidget() { return g_GoogleMapView; }
void GoogleMapLoad() { LoadMapPageInto(g_GoogleMapView, kPageUrl); }

void GoogleMapDrawBaseStation(const char* name, double b, double l, double h)
{
    RunMapScript(g_GoogleMapView, GoogleDrawBaseStationScript(Name(name), b, l, h));
}

// The page takes no height.
void GoogleMapDrawMoveStation(const char* name, double b, double l, double)
{
    RunMapScript(g_GoogleMapView, GoogleDrawMoveStationScript(Name(name), b, l));
}

void GoogleMapDeleteBaseStation(const char* name) { RunMapScript(g_GoogleMapView, DeleteBaseStationScript(Name(name))); }
void GoogleMapDeleteMoveStation(const char* name) { RunMapScript(g_GoogleMapView, DeleteMoveStationScript(Name(name))); }

void GoogleMapSetCenter(double latitude, double longitude)
{
    RunMapScript(g_GoogleMapView, SetMapCenterScript(latitude, longitude));
}

void GoogleMapClearStations() { RunMapScript(g_GoogleMapView, ClearStationsScript()); }
void GoogleMapClearBaseStations() { RunMapScript(g_GoogleMapView, ClearBaseStationsScript()); }
void GoogleMapClearRoverStations() { RunMapScript(g_GoogleMapView, ClearRoverStationsScript()); }
