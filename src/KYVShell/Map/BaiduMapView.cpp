/*
 * Drives the Baidu map page through script calls, both from the view's members and from free
 * functions that act on one process-wide view. Both paths share the helpers in the anonymous
 * namespace, so a member and its free twin send the same script. The view is held in a QPointer,
 * which Qt clears when the view is destroyed; after that, the free functions pass a null view on.
 */
#include "BaiduMapView.h"

#include <QPointer>

#include "MapScript.h"
#include "WebMapBackend.h"

namespace {

using Call = MapStationCall;

const QUrl kPageUrl(QStringLiteral("qrc:/Resources/mapImage/baiduMap.html"));

// Null until BaiduMapCreate runs, and null again once the view is destroyed, which lets a later
// create succeed.
QPointer<QWidget> g_BaiduMapView;

QString Name(const char* name)
{
    return QString::fromUtf8(name);
}

void Load(QWidget* view)
{
    // Unlike the Google page load, this also shows the view, but only when there is one.
    LoadMapPageInto(view, kPageUrl);
    if (view)
        view->show();
}

// The calls of the members and of the free functions alike.
void DrawBase(QWidget* view, const char* name, double b, double l, double h, int status)
{
    // Drawing passes a key made of the call kind and the UTF-8 name along with the script;
    // SetMapCenter below passes no key.
    RunMapScript(view, {Call::DrawBase, Name(name)}, BaiduDrawBaseStationScript(Name(name), b, l, h, status));
}

void DrawRover(QWidget* view, const char* name, double b, double l, double h)
{
    // Baidu rover draws keep the height, which the Google page does not take.
    RunMapScript(view, {Call::DrawRover, Name(name)}, BaiduDrawMoveStationScript(Name(name), b, l, h));
}

} // namespace

BaiduMapView::BaiduMapView(QWidget* parent)
    : QWebEngineView(parent)
{
    // Baidu's own service config; the Google view installs the tile one.
    InstallMapServiceConfig(this, MapService::Baidu);
}

BaiduMapView::~BaiduMapView() = default;

void BaiduMapView::LoadMapPage() { Load(this); }

void BaiduMapView::DrawBaseStation(const char* name, double b, double l, double h, int status)
{
    DrawBase(this, name, b, l, h, status);
}

void BaiduMapView::DrawMoveStation(const char* name, double b, double l, double h) { DrawRover(this, name, b, l, h); }
void BaiduMapView::DeleteBaseStation(const char* name) { DeleteMapStation(this, Call::DeleteBase, Name(name)); }
void BaiduMapView::DeleteMoveStation(const char* name) { DeleteMapStation(this, Call::DeleteRover, Name(name)); }

void BaiduMapView::SetMapCenter(double latitude, double longitude)
{
    RunMapScript(this, SetMapCenterScript(latitude, longitude));
}

void BaiduMapView::ClearStations() { ClearMapStations(this, Call::ClearAll); }
void BaiduMapView::ClearBaseStations() { ClearMapStations(this, Call::ClearBases); }
void BaiduMapView::ClearRoverStations() { ClearMapStations(this, Call::ClearRovers); }

// The free functions reach the instance through the backend, so a stand-in view
// of a test takes the same calls.
bool BaiduMapCreate()
{
    if (g_BaiduMapView)
        return false;
    // The backend makes the view for the Baidu map type, and from then on the QPointer tracks it
    // until it is destroyed.
    g_BaiduMapView = CurrentWebMapBackend().CreateView(KYV_MAP_TYPE_BAIDU);
    return true;
}

QWidget* BaiduMapGetWidget() { return g_BaiduMapView; }
void BaiduMapLoad() { Load(g_BaiduMapView); }

void BaiduMapDrawBaseStation(const char* name, double b, double l, double h, int status)
{
    DrawBase(g_BaiduMapView, name, b, l, h, status);
}

void BaiduMapDrawMoveStation(const char* name, double b, double l, double h)
{
    DrawRover(g_BaiduMapView, name, b, l, h);
}

void BaiduMapDeleteBaseStation(const char* name) { DeleteMapStation(g_BaiduMapView, Call::DeleteBase, Name(name)); }
void BaiduMapDeleteMoveStation(const char* name) { DeleteMapStation(g_BaiduMapView, Call::DeleteRover, Name(name)); }

void BaiduMapSetCenter(double latitude, double longitude)
{
    RunMapScript(g_BaiduMapView, SetMapCenterScript(latitude, longitude));
}

void BaiduMapClearStations() { ClearMapStations(g_BaiduMapView, Call::ClearAll); }
void BaiduMapClearBaseStations() { ClearMapStations(g_BaiduMapView, Call::ClearBases); }
void BaiduMapClearRoverStations() { ClearMapStations(g_BaiduMapView, Call::ClearRovers); }
