#include "BaiduMapView.h"

#include <QPointer>

#include "MapScript.h"
#include "WebMapBackend.h"

namespace {

const QUrl kPageUrl(QStringLiteral("qrc:/Resources/mapImage/baiduMap.html"));

QPointer<QWidget> g_BaiduMapView;

QString Name(const char* name)
{
    return QString::fromUtf8(name);
}

void Load(QWidget* view)
{
    LoadMapPageInto(view, kPageUrl);
    if (view)
        view->show();
}

} // namespace

BaiduMapView::BaiduMapView(QWidget* parent)
    : QWebEngineView(parent)
{
    InstallMapServiceConfig(this, MapService::Baidu);
}

BaiduMapView::~BaiduMapView() = default;

void BaiduMapView::LoadMapPage() { Load(this); }

void BaiduMapView::DrawBaseStation(const char* name, double b, double l, double h, int status)
{
    RunMapScript(this, BaiduDrawBaseStationScript(Name(name), b, l, h, status));
}

void BaiduMapView::DrawMoveStation(const char* name, double b, double l, double h)
{
    RunMapScript(this, BaiduDrawMoveStationScript(Name(name), b, l, h));
}

void BaiduMapView::DeleteBaseStation(const char* name) { RunMapScript(this, DeleteBaseStationScript(Name(name))); }
void BaiduMapView::DeleteMoveStation(const char* name) { RunMapScript(this, DeleteMoveStationScript(Name(name))); }

void BaiduMapView::SetMapCenter(double latitude, double longitude)
{
    RunMapScript(this, SetMapCenterScript(latitude, longitude));
}

void BaiduMapView::ClearStations() { RunMapScript(this, ClearStationsScript()); }
void BaiduMapView::ClearBaseStations() { RunMapScript(this, ClearBaseStationsScript()); }
void BaiduMapView::ClearRoverStations() { RunMapScript(this, ClearRoverStationsScript()); }

// The free functions reach the instance through the backend, so a stand-in view
// of a test takes the same calls.
bool BaiduMapCreate()
{
    if (g_BaiduMapView)
        return false;
    g_BaiduMapView = CurrentWebMapBackend().CreateView(KYV_MAP_TYPE_BAIDU);
    return true;
}

QWidget* BaiduMapGetWidget() { return g_BaiduMapView; }
void BaiduMapLoad() { Load(g_BaiduMapView); }

void BaiduMapDrawBaseStation(const char* name, double b, double l, double h, int status)
{
    RunMapScript(g_BaiduMapView, BaiduDrawBaseStationScript(Name(name), b, l, h, status));
}

void BaiduMapDrawMoveStation(const char* name, double b, double l, double h)
{
    RunMapScript(g_BaiduMapView, BaiduDrawMoveStationScript(Name(name), b, l, h));
}

void BaiduMapDeleteBaseStation(const char* name) { RunMapScript(g_BaiduMapView, DeleteBaseStationScript(Name(name))); }
void BaiduMapDeleteMoveStation(const char* name) { RunMapScript(g_BaiduMapView, DeleteMoveStationScript(Name(name))); }

void BaiduMapSetCenter(double latitude, double longitude)
{
    RunMapScript(g_BaiduMapView, SetMapCenterScript(latitude, longitude));
}

void BaiduMapClearStations() { RunMapScript(g_BaiduMapView, ClearStationsScript()); }
void BaiduMapClearBaseStations() { RunMapScript(g_BaiduMapView, ClearBaseStationsScript()); }
void BaiduMapClearRoverStations() { RunMapScript(g_BaiduMapView, ClearRoverStationsScript()); }
