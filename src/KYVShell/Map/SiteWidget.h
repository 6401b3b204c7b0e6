#pragma once
// The painted site map: a longitude/latitude grid on white with the stations
// as markers and names. Positions are counted in units of 1/100000 degree; the
// scale is the number of longitude units per grid step (latitude: half of it).
// One instance per process, reached through the free functions below.

#include <QComboBox>
#include <QCursor>
#include <QImage>
#include <QMap>
#include <QPoint>
#include <QPushButton>
#include <QString>
#include <QWidget>

#include <optional>

class QHBoxLayout;
class QLineEdit;

// A flat tool button of the site map; the skins style it by its object name.
class SiteTypeButton : public QPushButton
{
    Q_OBJECT

public:
    explicit SiteTypeButton(QWidget* parent = nullptr);

protected:
    void enterEvent(QEvent* event) override;
};

class SiteTypeCombobox : public QComboBox
{
    Q_OBJECT

public:
    using QComboBox::QComboBox;

    // As wide as its widest entry, for the entries it has now (a language switch
    // changes them): QComboBox keeps the widths of the texts it had when first
    // shown, or, sized to its contents, adjusts itself on a timer. Also the least
    // width: the tool box it sits in is narrow.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void enterEvent(QEvent* event) override;
};

struct SitePosition
{
    double longitude;
    double latitude;
};

class SiteWidget : public QWidget
{
    Q_OBJECT

public:
    explicit SiteWidget(QWidget* parent = nullptr);
    ~SiteWidget() override;

    void InitUi();
    void AddBaseStation(const char* name, double b, double l, double h);
    void AddMoveStation(const char* name, double b, double l, double h);
    void RemoveBaseStation(const char* name);
    void RemoveMoveStation(const char* name);
    void ClearStations();
    void RetranslateUi();

    // The part of the widget a station's marker and name cover as last painted
    // (empty when it is not in its table or not in view).
    QRect StationArea(const QString& name, bool rover) const;
    // Repaints what a change of one station's entry changed on screen: the
    // area it covered before the change and the one it covers now, nothing
    // when they are the same.
    void UpdateStationArea(const QRect& before, const QString& name, bool rover);

public slots:
    void ResetCoordinateSystemSlot();
    void SetZoomInSlot();
    void SetZoomOutSlot();
    void QueryStationLocationSlot();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void enterEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    friend class SiteWidgetTest;
    friend class MapDrawingTest;

    void InitToolButton(QPushButton* button, const QString& imagePath);
    // Draws the stations that can reach part (the part being painted).
    void DrawStations(QPainter& painter, const QRect& part);
    std::optional<QPoint> MapToScreen(double longitude, double latitude) const;
    void ZoomAt(int x, int y, bool closer);
    void CenterOn(double longitude, double latitude);
    void ClampOrigin();

    int m_GridStep = 70;
    int m_AxisMargin = 70;
    double m_Scale = 4000000;
    double m_MinLongitude = 0;
    double m_MaxLongitude = 0;
    double m_MinLatitude = 0;
    double m_MaxLatitude = 0;
    // The scale and height of the last painting, with which the visible range
    // above was reckoned: MapToScreen places stations on that painting.
    double m_PaintedScale = 4000000;
    int m_PaintedHeight = 0;
    double m_OriginLongitude = -18000000;
    double m_OriginLatitude = -9000000;
    int m_PressX = 0;
    int m_PressY = 0;
    QMap<QString, SitePosition> m_BaseStations;
    QMap<QString, SitePosition> m_MoveStations;
    SiteTypeButton* m_ResetBtn = nullptr;
    SiteTypeButton* m_ZoomInBtn = nullptr;   // zoom-out mode: each click widens the view
    SiteTypeButton* m_ZoomOutBtn = nullptr;  // zoom-in mode: each click narrows it
    SiteTypeButton* m_QueryBtn = nullptr;
    QLineEdit* m_NameEdit = nullptr;
    SiteTypeCombobox* m_StationTypeCombo = nullptr;
    QHBoxLayout* m_ToolLayout = nullptr;
    QCursor m_HandCursor{Qt::OpenHandCursor};
    QImage m_BaseMarker;
    QImage m_MoveMarker;
    int m_ClickMode = -1;  // -1 pan, 0 zoom-out clicks, 1 zoom-in clicks
};

// The process's single painted map. Create returns false when it exists; the
// pointer is cleared when the widget is destroyed (with its map widget). The
// others need the widget and do nothing without it.
bool SiteMapCreate();
QWidget* SiteMapGetWidget();
void SiteMapDrawBaseStation(const char* name, double b, double l, double h);
void SiteMapDrawMoveStation(const char* name, double b, double l, double h);
void SiteMapDeleteBaseStation(const char* name);
void SiteMapDeleteMoveStation(const char* name);
void SiteMapClearStations();
