#pragma once

#include <cstdint>

#include <QPointer>
#include <QWidget>

#include "KYVDefines.h"

// The display's map page: holds the map views, shows the one of the current map
// type and forwards every drawing call to it. StartDrawStation announces that the
// current view is ready to be drawn on.
class MapWidget : public QWidget
{
    Q_OBJECT

public:
    explicit MapWidget(QWidget* parent = nullptr);
    ~MapWidget() override;

    // Names are UTF-8 text; b, l in decimal degrees, h in metres. Drawn only with
    // |b| <= 90, |l| <= 180 and a finite h; NaN is none of these.
    void DrawBaseStation(const char* name, double b, double l, double h, int status);
    void DrawMoveStation(const char* name, double b, double l, double h);
    void DeleteBaseStation(const char* name);
    void DeleteMoveStation(const char* name);
    void ClearStations();
    void ClearBaseStations();
    void ClearRoverStations();

    void SetMapType(int mapType);
    void SetMapCenter(double longitude, double latitude);
    void ApplyMapCenter();
    void RetranslateUi();

signals:
    void StartDrawStation();

public slots:
    void ShowMapSlot();
    void BaiduLoadFinishedSlot(bool ok);
    void GoogleMapLoadFinishedSlot(bool ok);

private:
    void SetGoogleViewMenuPolicy();
    void InitLayout();
    void ConnectMapViews();
    // False, and a log line at most once a second, for a position that cannot be shown.
    bool Drawable(const char* caller, const char* name, double b, double l, double h);

    // The three views, children of this widget through its layout. Each exists
    // once per process: a second map widget made while this one lives takes
    // them over, and a view it destroys is null here.
    QPointer<QWidget> m_BaiduView;
    QPointer<QWidget> m_GoogleView;
    QPointer<QWidget> m_SiteMap;
    // A KYV_MAP_TYPE as given to SetMapType; other values draw on no view.
    int m_MapType = KYV_MAP_TYPE_BAIDU;
    double m_Longitude = 0.0;
    double m_Latitude = 0.0;
    bool m_CenterSet = false;  // until the first centre, each page keeps its own
    static constexpr int64_t kNotDrawnLogIntervalMs = 1000;
    int64_t m_NotDrawnLoggedMs = -1;  // MonotonicMs of the last such line; -1 none yet
};
