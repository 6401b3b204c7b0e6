#include "MapWidget.h"

// The map views are not built yet: this widget is an empty page that draws nothing,
// and every call below does nothing.

MapWidget::MapWidget(QWidget* parent)
    : QWidget(parent)
{
}

MapWidget::~MapWidget() = default;

void MapWidget::DrawBaseStation(const char*, double, double, double, int) {}
void MapWidget::DrawMoveStation(const char*, double, double, double) {}
void MapWidget::DeleteBaseStation(const char*) {}
void MapWidget::DeleteMoveStation(const char*) {}
void MapWidget::ClearStations() {}
void MapWidget::ClearBaseStations() {}
void MapWidget::ClearRoverStations() {}

void MapWidget::SetMapType(int) {}
void MapWidget::SetMapCenter(double, double) {}
void MapWidget::ApplyMapCenter() {}
void MapWidget::RetranslateUi() {}

void MapWidget::ShowMapSlot() {}
void MapWidget::BaiduLoadFinishedSlot(bool) {}
void MapWidget::GoogleMapLoadFinishedSlot(bool) {}

void MapWidget::SetGoogleViewMenuPolicy() {}
void MapWidget::InitLayout() {}
void MapWidget::ConnectMapViews() {}
