/*
 * Drives the Google map page through script calls, both from the view's members and from free
 * functions that act on one process-wide view. That view is held in a QPointer, which Qt nulls
 * when the view is destroyed. It differs from the Baidu view in three ways: base draws run without
 * a key, rover draws drop the height, and loading the page does not show the view.
 */
#include "GoogleMapView.h"

#include <QPointer>

#include "MapScript.h"
#include "WebMapBackend.h"

namespace {

using Call = MapStationCall;

const QUrl kPageUrl(QStringLiteral("qrc:/Resources/mapImage/googleMap.html"));

QPointer<QWidget> g_GoogleMapView;

QString Name(const char* name)
{
    return QString::fromUtf8(name);
}

// Base draws always go (they are few, and one may move a station); only rover
// draws, kept at their first position by the page, may be left out.
void DrawRover(QWidget* view, const char* name, double b, double l)
{
    // Only rover draws carry a key made of the call kind and the name; base draws below pass the
    // script alone.
    RunMapScript(view, {Call::DrawRover, Name(name)}, GoogleDrawMoveStationScript(Name(name), b, l));
}

} // namespace

GoogleMapView::GoogleMapView(QWidget* parent)
    : QWebEngineView(parent)
{
    // Uses the tile service config rather than the Baidu one.
    InstallMapServiceConfig(this, MapService::Tiles);
}

GoogleMapView::~GoogleMapView() = default;

// Loads the page without showing the view, unlike the Baidu load.
void GoogleMapView::LoadMapPage() { LoadMapPageInto(this, kPageUrl); }

void GoogleMapView::DrawBaseStation(const char* name, double b, double l, double h)
{
    // No key here, so base draws use RunMapScript's two-argument form, as SetMapCenter does.
    RunMapScript(this, GoogleDrawBaseStationScript(Name(name), b, l, h));
}

// The height parameter is unnamed and dropped.
void GoogleMapView::DrawMoveStation(const char* name, double b, double l, double) { DrawRover(this, name, b, l); }

void GoogleMapView::DeleteBaseStation(const char* name) { DeleteMapStation(this, Call::DeleteBase, Name(name)); }
void GoogleMapView::DeleteMoveStation(const char* name) { DeleteMapStation(this, Call::DeleteRover, Name(name)); }

void GoogleMapView::SetMapCenter(double latitude, double longitude)
{
    RunMapScript(this, SetMapCenterScript(latitude, longitude));
}

void GoogleMapView::ClearStations() { ClearMapStations(this, Call::ClearAll); }
void GoogleMapView::ClearBaseStations() { ClearMapStations(this, Call::ClearBases); }
void GoogleMapView::ClearRoverStations() { ClearMapStations(this, Call::ClearRovers); }

// The free functions reach the instance through the backend, so a stand-in view
// of a test takes the same calls.
bool GoogleMapCreate()
{
    // Refuses a second view while the first one lives; once it is destroyed the QPointer is null
    // and a new view can be made.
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
void GoogleMapDrawMoveStation(const char* name, double b, double l, double) { DrawRover(g_GoogleMapView, name, b, l); }

void GoogleMapDeleteBaseStation(const char* name) { DeleteMapStation(g_GoogleMapView, Call::DeleteBase, Name(name)); }
void GoogleMapDeleteMoveStation(const char* name) { DeleteMapStation(g_GoogleMapView, Call::DeleteRover, Name(name)); }

void GoogleMapSetCenter(double latitude, double longitude)
{
    RunMapScript(g_GoogleMapView, SetMapCenterScript(latitude, longitude));
}

// Clearing goes by call kind alone, with no name: all stations, only bases, or only rovers.
void GoogleMapClearStations() { ClearMapStations(g_GoogleMapView, Call::ClearAll); }
void GoogleMapClearBaseStations() { ClearMapStations(g_GoogleMapView, Call::ClearBases); }
void GoogleMapClearRoverStations() { ClearMapStations(g_GoogleMapView, Call::ClearRovers); }
