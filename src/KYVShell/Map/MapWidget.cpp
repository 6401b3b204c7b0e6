#include "MapWidget.h"

#include <cmath>

#include <QGridLayout>

#include "BaiduMapView.h"
#include "GoogleMapView.h"
#include "Log.h"
#include "PlatformClock.h"
#include "SiteWidget.h"

namespace {

void ShowOnly(QWidget* shown, std::initializer_list<QWidget*> hidden)
{
    for (QWidget* view : hidden) {
        if (view)
            view->hide();
    }
    if (shown)
        shown->show();
}

} // namespace

MapWidget::MapWidget(QWidget* parent)
    : QWidget(parent)
{
    BaiduMapCreate();
    m_BaiduView = BaiduMapGetWidget();
    GoogleMapCreate();
    m_GoogleView = GoogleMapGetWidget();
    SiteMapCreate();
    m_SiteMap = SiteMapGetWidget();
    SetGoogleViewMenuPolicy();
    m_MapType = KYV_MAP_TYPE_BAIDU;
    InitLayout();
    ConnectMapViews();
    ShowMapSlot();
}

MapWidget::~MapWidget() = default;

void MapWidget::SetGoogleViewMenuPolicy()
{
    // No action added: a right click on the Google map shows no menu.
    if (m_GoogleView)
        m_GoogleView->setContextMenuPolicy(Qt::ActionsContextMenu);
}

void MapWidget::InitLayout()
{
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    int row = 0;
    for (QWidget* view : {m_GoogleView.data(), m_BaiduView.data(), m_SiteMap.data()}) {
        if (view)
            layout->addWidget(view, row, 0);
        ++row;
    }
}

void MapWidget::ConnectMapViews()
{
    if (m_BaiduView)
        connect(m_BaiduView, SIGNAL(loadFinished(bool)), this, SLOT(BaiduLoadFinishedSlot(bool)));
    if (m_GoogleView)
        connect(m_GoogleView, SIGNAL(loadFinished(bool)), this, SLOT(GoogleMapLoadFinishedSlot(bool)));
}

bool MapWidget::Drawable(const char* caller, const char* name, double b, double l, double h)
{
    // The one judgement for every station kind and map: a value that is not a number
    // would reach the pages as "nan" or "inf" (a script error there), and one beyond the
    // globe would put the marker at a place that does not exist. The comparisons are
    // false for NaN.
    if (std::fabs(b) <= 90.0 && std::fabs(l) <= 180.0 && std::isfinite(h))
        return true;
    // A server sending such positions sends them every refresh: one line a second.
    const int64_t now = MonotonicMs();
    if (m_NotDrawnLoggedMs < 0 || now - m_NotDrawnLoggedMs >= kNotDrawnLogIntervalMs) {
        m_NotDrawnLoggedMs = now;
        Log_Info("%s:station %s not drawn, its position cannot be shown (%g, %g, %g)", caller, name ? name : "", b, l,
                 h);
    }
    return false;
}

void MapWidget::DrawBaseStation(const char* name, double b, double l, double h, int status)
{
    if (!Drawable("MapWidget::DrawBaseStation", name, b, l, h))
        return;
    switch (m_MapType) {
    case KYV_MAP_TYPE_BAIDU: BaiduMapDrawBaseStation(name, b, l, h, status); break;
    case KYV_MAP_TYPE_GOOGLE: GoogleMapDrawBaseStation(name, b, l, h); break;
    case KYV_MAP_TYPE_SITE: SiteMapDrawBaseStation(name, b, l, h); break;
    default: break;
    }
}

void MapWidget::DrawMoveStation(const char* name, double b, double l, double h)
{
    if (!Drawable("MapWidget::DrawMoveStation", name, b, l, h))
        return;
    switch (m_MapType) {
    case KYV_MAP_TYPE_BAIDU: BaiduMapDrawMoveStation(name, b, l, h); break;
    case KYV_MAP_TYPE_GOOGLE: GoogleMapDrawMoveStation(name, b, l, h); break;
    case KYV_MAP_TYPE_SITE: SiteMapDrawMoveStation(name, b, l, h); break;
    default: break;
    }
}

void MapWidget::DeleteBaseStation(const char* name)
{
    switch (m_MapType) {
    case KYV_MAP_TYPE_BAIDU: BaiduMapDeleteBaseStation(name); break;
    case KYV_MAP_TYPE_GOOGLE: GoogleMapDeleteBaseStation(name); break;
    case KYV_MAP_TYPE_SITE: SiteMapDeleteBaseStation(name); break;
    default: break;
    }
}

void MapWidget::DeleteMoveStation(const char* name)
{
    switch (m_MapType) {
    case KYV_MAP_TYPE_BAIDU: BaiduMapDeleteMoveStation(name); break;
    case KYV_MAP_TYPE_GOOGLE: GoogleMapDeleteMoveStation(name); break;
    case KYV_MAP_TYPE_SITE: SiteMapDeleteMoveStation(name); break;
    default: break;
    }
}

void MapWidget::ClearStations()
{
    switch (m_MapType) {
    case KYV_MAP_TYPE_BAIDU: BaiduMapClearStations(); break;
    case KYV_MAP_TYPE_GOOGLE: GoogleMapClearStations(); break;
    case KYV_MAP_TYPE_SITE: SiteMapClearStations(); break;
    default: break;
    }
}

void MapWidget::ClearBaseStations()
{
    if (m_MapType == KYV_MAP_TYPE_BAIDU)
        BaiduMapClearBaseStations();
    else if (m_MapType == KYV_MAP_TYPE_GOOGLE)
        GoogleMapClearBaseStations();
}

void MapWidget::ClearRoverStations()
{
    if (m_MapType == KYV_MAP_TYPE_BAIDU)
        BaiduMapClearRoverStations();
    else if (m_MapType == KYV_MAP_TYPE_GOOGLE)
        GoogleMapClearRoverStations();
}

void MapWidget::SetMapType(int mapType)
{
    m_MapType = mapType;
    ShowMapSlot();
}

void MapWidget::SetMapCenter(double longitude, double latitude)
{
    m_Longitude = longitude;
    m_Latitude = latitude;
    m_CenterSet = true;
    ApplyMapCenter();
}

void MapWidget::ApplyMapCenter()
{
    if (!m_CenterSet)
        return;
    if (m_MapType == KYV_MAP_TYPE_BAIDU)
        BaiduMapSetCenter(m_Latitude, m_Longitude);
    else if (m_MapType == KYV_MAP_TYPE_GOOGLE)
        GoogleMapSetCenter(m_Latitude, m_Longitude);
}

void MapWidget::RetranslateUi()
{
    if (auto* site = qobject_cast<SiteWidget*>(m_SiteMap))
        site->RetranslateUi();
}

void MapWidget::ShowMapSlot()
{
    // Loading a page replaces its document: its markers are gone until drawn
    // again once the load has finished.
    switch (m_MapType) {
    case KYV_MAP_TYPE_BAIDU:
        BaiduMapLoad();
        ShowOnly(m_BaiduView, {m_GoogleView, m_SiteMap});
        break;
    case KYV_MAP_TYPE_GOOGLE:
        GoogleMapLoad();
        ShowOnly(m_GoogleView, {m_BaiduView, m_SiteMap});
        break;
    case KYV_MAP_TYPE_SITE:
        SiteMapClearStations();
        ShowOnly(m_SiteMap, {m_GoogleView, m_BaiduView});
        emit StartDrawStation();
        break;
    default:
        break;
    }
}

// A page that failed to load is drawn on all the same: the calls then find no
// functions and do nothing.
void MapWidget::BaiduLoadFinishedSlot(bool)
{
    ApplyMapCenter();
    emit StartDrawStation();
}

void MapWidget::GoogleMapLoadFinishedSlot(bool)
{
    ApplyMapCenter();
    emit StartDrawStation();
}
