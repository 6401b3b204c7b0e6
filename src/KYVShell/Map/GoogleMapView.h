#pragma once
// The Google-tile web map: a web view showing the Leaflet page
// "qrc:/Resources/mapImage/googleMap.html", driven only by script calls. One
// instance per process, reached through the free functions below.

#include <QWebEngineView>

class GoogleMapView : public QWebEngineView
{
    Q_OBJECT

public:
    explicit GoogleMapView(QWidget* parent = nullptr);
    ~GoogleMapView() override;

    void LoadMapPage();
    void DrawBaseStation(const char* name, double b, double l, double h);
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
bool GoogleMapCreate();
QWidget* GoogleMapGetWidget();
void GoogleMapLoad();
void GoogleMapDrawBaseStation(const char* name, double b, double l, double h);
void GoogleMapDrawMoveStation(const char* name, double b, double l, double h);
void GoogleMapDeleteBaseStation(const char* name);
void GoogleMapDeleteMoveStation(const char* name);
void GoogleMapSetCenter(double latitude, double longitude);
void GoogleMapClearStations();
void GoogleMapClearBaseStations();
void GoogleMapClearRoverStations();
