#pragma once
// The Baidu web map: a web view showing "qrc:/Resources/mapImage/baiduMap.html",
// driven only by script calls. One instance per process, reached through the
// free functions below.

#include <QWebEngineView>

class BaiduMapView : public QWebEngineView
{
    Q_OBJECT

public:
    explicit BaiduMapView(QWidget* parent = nullptr);
    ~BaiduMapView() override;

    void LoadMapPage();
    void DrawBaseStation(const char* name, double b, double l, double h, int status);
    void DrawMoveStation(const char* name, double b, double l, double h);
    void DeleteBaseStation(const char* name);
    void DeleteMoveStation(const char* name);
    void SetMapCenter(double latitude, double longitude);
    void ClearStations();
    void ClearBaseStations();
    void ClearRoverStations();
};

// The process's single view. Create returns false when it exists already; the
// pointer is cleared when the view is destroyed (with its map widget), so a
// later display makes a new one. The others need the view to exist and do
// nothing without it.
bool BaiduMapCreate();
QWidget* BaiduMapGetWidget();
void BaiduMapLoad();
void BaiduMapDrawBaseStation(const char* name, double b, double l, double h, int status);
void BaiduMapDrawMoveStation(const char* name, double b, double l, double h);
void BaiduMapDeleteBaseStation(const char* name);
void BaiduMapDeleteMoveStation(const char* name);
void BaiduMapSetCenter(double latitude, double longitude);
void BaiduMapClearStations();
void BaiduMapClearBaseStations();
void BaiduMapClearRoverStations();
