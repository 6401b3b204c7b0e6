#include "SiteWidget.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QtMath>
#include <QWheelEvent>

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

constexpr double kUnitsPerDegree = 100000;
constexpr double kResetScale = 4000000;
constexpr double kWestEdge = -18000000;   // -180 degrees in units
constexpr double kSouthEdge = -9000000;   // -90 degrees
// Click zoom: no wider than kResetScale, no closer than 25 units a step.
constexpr double kClickWidestBefore = 2000000;
constexpr double kClickClosestBefore = 50;
// The wheel stays within a finite positive scale: below 1 the view is lost in
// rounding, above 4e9 a station query overflows the grid-step count.
constexpr double kWheelMinScale = 1;
constexpr double kWheelMaxScale = 4e9;

QPointer<SiteWidget> g_SiteWidget;

// Where drawText with the baseline starting at a point can leave pixels: the
// text's line box and its glyphs' ink box (a glyph of a fallback font may
// reach beyond the line), with a margin for antialiased edges.
QRect TextArea(const QFontMetrics& metrics, const QPoint& baselineStart, const QString& text)
{
    const QRect line(baselineStart.x(), baselineStart.y() - metrics.ascent(), metrics.horizontalAdvance(text),
                     metrics.height());
    return line.united(metrics.boundingRect(text).translated(baselineStart)).adjusted(-3, -3, 3, 3);
}

// Whether some text starting at a point may reach a part, without measuring
// it: false only when the part lies wholly above, below or left of it, with a
// line's height to spare for glyphs of other fonts.
bool TextMayReach(const QFontMetrics& metrics, const QPoint& baselineStart, const QRect& part)
{
    const int spare = metrics.height();
    return part.bottom() >= baselineStart.y() - metrics.ascent() - spare
           && part.top() <= baselineStart.y() + metrics.descent() + spare
           && part.right() >= baselineStart.x() - spare;
}

// The pixels drawImage covers with the image's top-left corner at a point.
QRect MarkerArea(const QPoint& point, const QImage& marker)
{
    const QSizeF size = QSizeF(marker.size()) / marker.devicePixelRatio();
    return QRect(point, size.toSize() + QSize(1, 1));
}

} // namespace

SiteTypeButton::SiteTypeButton(QWidget* parent)
    : QPushButton(parent)
{
    setObjectName("SiteTypeButton");
}

void SiteTypeButton::enterEvent(QEvent* event)
{
    setCursor(Qt::ArrowCursor);
    QPushButton::enterEvent(event);
}

QSize SiteTypeCombobox::sizeHint() const
{
    // As QComboBox reckons a box sized to its entries (the widest text, a line
    // of at least 14 px, the style's frame and arrow), but from the texts and
    // font it has now.
    const QFontMetrics metrics = fontMetrics();
    int width = count() == 0 ? 7 * metrics.horizontalAdvance(QLatin1Char('x')) : 0;
    for (int i = 0; i < count(); ++i)
        width = std::max(width, metrics.boundingRect(itemText(i)).width());
    const QSize contents(width, std::max(qCeil(QFontMetricsF(metrics).height()), 14) + 2);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    return style()
        ->sizeFromContents(QStyle::CT_ComboBox, &option, contents, this)
        .expandedTo(QApplication::globalStrut());
}

QSize SiteTypeCombobox::minimumSizeHint() const
{
    return sizeHint();
}

void SiteTypeCombobox::enterEvent(QEvent* event)
{
    setCursor(Qt::ArrowCursor);
    QComboBox::enterEvent(event);
}

SiteWidget::SiteWidget(QWidget* parent)
    : QWidget(parent)
    , m_BaseMarker(":/Resources/SiteMapPng/base_station_marker.png")
    , m_MoveMarker(":/Resources/SiteMapPng/move_station_marker.png")
{
}

SiteWidget::~SiteWidget()
{
    if (!m_ToolLayout)
        return;
    disconnect(m_ResetBtn, SIGNAL(clicked()), this, SLOT(ResetCoordinateSystemSlot()));
    disconnect(m_ZoomInBtn, SIGNAL(clicked()), this, SLOT(SetZoomInSlot()));
    disconnect(m_ZoomOutBtn, SIGNAL(clicked()), this, SLOT(SetZoomOutSlot()));
    disconnect(m_QueryBtn, SIGNAL(clicked()), this, SLOT(QueryStationLocationSlot()));
    delete m_ResetBtn;
    delete m_ZoomInBtn;
    delete m_ZoomOutBtn;
    delete m_QueryBtn;
    delete m_NameEdit;
    delete m_StationTypeCombo;
}

void SiteWidget::InitUi()
{
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QColor(255, 255, 255, 255));
    setPalette(palette);

    m_ResetBtn = new SiteTypeButton(this);
    InitToolButton(m_ResetBtn, ":/Resources/SiteMapPng/reset.png");
    m_ZoomInBtn = new SiteTypeButton(this);
    InitToolButton(m_ZoomInBtn, ":/Resources/SiteMapPng/zoomIn.png");
    m_ZoomOutBtn = new SiteTypeButton(this);
    InitToolButton(m_ZoomOutBtn, ":/Resources/SiteMapPng/zoomOut.png");
    m_QueryBtn = new SiteTypeButton(this);
    InitToolButton(m_QueryBtn, ":/Resources/SiteMapPng/query.png");

    m_NameEdit = new QLineEdit(this);
    m_NameEdit->setMaximumSize(190, 25);
    m_StationTypeCombo = new SiteTypeCombobox(this);
    m_StationTypeCombo->addItem(QString());
    m_StationTypeCombo->addItem(QString());
    RetranslateUi();

    m_ToolLayout = new QHBoxLayout(this);
    m_ToolLayout->addWidget(m_ZoomInBtn);
    m_ToolLayout->addWidget(m_ZoomOutBtn);
    m_ToolLayout->addWidget(m_ResetBtn);
    m_ToolLayout->addWidget(m_StationTypeCombo);
    m_ToolLayout->addWidget(m_NameEdit);
    m_ToolLayout->addWidget(m_QueryBtn);
    m_ToolLayout->setContentsMargins(5, 0, 0, 0);

    connect(m_ResetBtn, SIGNAL(clicked()), this, SLOT(ResetCoordinateSystemSlot()));
    connect(m_ZoomInBtn, SIGNAL(clicked()), this, SLOT(SetZoomInSlot()));
    connect(m_ZoomOutBtn, SIGNAL(clicked()), this, SLOT(SetZoomOutSlot()));
    connect(m_QueryBtn, SIGNAL(clicked()), this, SLOT(QueryStationLocationSlot()));
}

void SiteWidget::RetranslateUi()
{
    m_StationTypeCombo->setItemText(0, tr(" 基 站"));
    m_StationTypeCombo->setItemText(1, tr(" 移 动 站"));
    // Its width follows the texts: the tool layout asks for it again.
    m_StationTypeCombo->updateGeometry();
    m_ResetBtn->setToolTip(tr("还原"));
    m_ZoomInBtn->setToolTip(tr("缩小"));
    m_ZoomOutBtn->setToolTip(tr("放大"));
    m_QueryBtn->setToolTip(tr("查询站点"));
}

void SiteWidget::InitToolButton(QPushButton* button, const QString& imagePath)
{
    button->setIcon(QIcon(QPixmap(imagePath)));
    button->setFlat(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setIconSize(QSize(40, 40));
    button->setFixedSize(40, 40);
}

void SiteWidget::AddBaseStation(const char* name, double b, double l, double)
{
    m_BaseStations.insert(QString::fromUtf8(name), SitePosition{l, b});
}

void SiteWidget::AddMoveStation(const char* name, double b, double l, double)
{
    m_MoveStations.insert(QString::fromUtf8(name), SitePosition{l, b});
}

void SiteWidget::RemoveBaseStation(const char* name)
{
    m_BaseStations.remove(QString::fromUtf8(name));
}

void SiteWidget::RemoveMoveStation(const char* name)
{
    m_MoveStations.remove(QString::fromUtf8(name));
}

void SiteWidget::ClearStations()
{
    m_BaseStations.clear();
    m_MoveStations.clear();
}

void SiteWidget::paintEvent(QPaintEvent* event)
{
    const int w = width();
    const int h = height();
    m_ToolLayout->setGeometry(QRect(w - 400, 0, 400, 50));

    // The painter clips to the part asked for; what cannot reach it is not
    // drawn at all (a station's change repaints a small part of the map).
    const QRect part = event->rect();
    QPainter painter(this);
    QPen pen(QBrush(Qt::gray, Qt::SolidPattern), 0);
    pen.setDashPattern({1, 2});
    painter.setPen(pen);
    const QFontMetrics metrics = painter.fontMetrics();
    const auto drawValue = [&](const QPoint& at, double value) {
        if (TextMayReach(metrics, at, part))
            painter.drawText(at, QString::asprintf("%0.5lf", value));
    };

    const int n = (w - m_AxisMargin) / m_GridStep;
    for (int i = 0; i <= n; ++i) {
        const int x = m_AxisMargin + i * m_GridStep;
        if (x >= part.left() - 1 && x <= part.right() + 1)
            painter.drawLine(x, 0, x, h);
        const double value = (i * m_Scale + m_OriginLongitude) / kUnitsPerDegree;
        drawValue(QPoint(x, h - m_AxisMargin + 10), value);
        if (i == 0)
            m_MinLongitude = value;
        if (i == n)
            m_MaxLongitude = value;
    }
    const int m = (h - m_AxisMargin) / m_GridStep;
    m_PaintedScale = m_Scale;
    m_PaintedHeight = h;
    for (int j = 0; j <= m; ++j) {
        const int y = h - m_AxisMargin - j * m_GridStep;
        if (y >= part.top() - 1 && y <= part.bottom() + 1)
            painter.drawLine(0, y, w, y);
        const double value = (j * m_Scale / 2 + m_OriginLatitude) / kUnitsPerDegree;
        drawValue(QPoint(10, y - 2), value);
        if (j == 0)
            m_MinLatitude = value;
        if (j == m)
            m_MaxLatitude = value;
    }
    DrawStations(painter, part);
}

void SiteWidget::DrawStations(QPainter& painter, const QRect& part)
{
    const QFontMetrics metrics = painter.fontMetrics();
    // Measuring a name costs about as much as drawing it: a station that may
    // reach the part is drawn without measuring its name.
    const auto mayReach = [&](const QPoint& point, const QImage& marker) {
        return TextMayReach(metrics, point, part) || MarkerArea(point, marker).intersects(part);
    };
    const auto draw = [&](const QMap<QString, SitePosition>& stations, const QImage& marker) {
        for (auto it = stations.cbegin(); it != stations.cend(); ++it) {
            const std::optional<QPoint> point = MapToScreen(it->longitude, it->latitude);
            if (point && mayReach(*point, marker)) {
                painter.drawImage(*point, marker);
                painter.drawText(*point, it.key());
            }
        }
    };
    draw(m_BaseStations, m_BaseMarker);
    draw(m_MoveStations, m_MoveMarker);
}

QRect SiteWidget::StationArea(const QString& name, bool rover) const
{
    const QMap<QString, SitePosition>& stations = rover ? m_MoveStations : m_BaseStations;
    const auto it = stations.constFind(name);
    if (it == stations.cend())
        return QRect();
    const std::optional<QPoint> point = MapToScreen(it->longitude, it->latitude);
    if (!point)
        return QRect();
    // DrawStations: the marker's top-left corner and the name's baseline start at the point.
    return MarkerArea(*point, rover ? m_MoveMarker : m_BaseMarker).united(TextArea(fontMetrics(), *point, name));
}

void SiteWidget::UpdateStationArea(const QRect& before, const QString& name, bool rover)
{
    const QRect after = StationArea(name, rover);
    if (after == before)
        return;
    update(QRegion(before).united(after));
}

std::optional<QPoint> SiteWidget::MapToScreen(double longitude, double latitude) const
{
    if (longitude < m_MinLongitude || longitude > m_MaxLongitude || latitude < m_MinLatitude
        || latitude > m_MaxLatitude)
        return std::nullopt;
    // With the scale and height the range was reckoned with: between a change of
    // view and its painting, a station lies where it is on the painting shown
    // (the new scale against the old range could put it beyond int's pixels).
    const double x = m_AxisMargin + (longitude - m_MinLongitude) / (m_PaintedScale / kUnitsPerDegree) * m_GridStep;
    const double y = m_PaintedHeight - (latitude - m_MinLatitude) / (m_PaintedScale / 2 / kUnitsPerDegree) * m_GridStep
                     - m_AxisMargin;
    return QPoint(static_cast<int>(x), static_cast<int>(y));
}

void SiteWidget::wheelEvent(QWheelEvent* event)
{
    const int delta = event->angleDelta().y();
    if (delta == 0)
        return;
    const double scale = m_Scale * (delta < 0 ? 1.1 : 0.9);
    if (scale < kWheelMinScale || scale > kWheelMaxScale)
        return;
    m_Scale = scale;
    const QPoint at = event->position().toPoint();
    ZoomAt(at.x(), at.y(), delta > 0);
    update();
}

void SiteWidget::ZoomAt(int x, int y, bool closer)
{
    // The grid crossing cx steps right and cy steps up from the first lines
    // keeps its values, so the map zooms about the crossing near the pointer.
    const int cx = (x - m_AxisMargin) / m_GridStep;
    const int cy = (height() - y - m_AxisMargin) / m_GridStep;
    if (closer) {
        m_OriginLongitude += cx * (m_Scale / 9);
        m_OriginLatitude += cy * (m_Scale / 2 / 9);
    } else {
        m_OriginLongitude -= cx * (m_Scale / 11);
        m_OriginLatitude -= cy * (m_Scale / 2 / 11);
    }
}

void SiteWidget::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton) {
        m_ClickMode = -1;
        setCursor(m_HandCursor);
        return;
    }
    m_PressX = event->x();
    m_PressY = event->y();
    switch (m_ClickMode) {
    case -1:
        setCursor(Qt::ClosedHandCursor);
        break;
    case 0:
        if (m_Scale > kClickWidestBefore)
            return;
        m_Scale *= 2;
        ZoomAt(event->x(), event->y(), true);
        update();
        break;
    case 1:
        if (m_Scale < kClickClosestBefore)
            return;
        m_Scale /= 2;
        ZoomAt(event->x(), event->y(), false);
        update();
        break;
    default:
        break;
    }
}

void SiteWidget::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_ClickMode == 0 || m_ClickMode == 1 || event->button() != Qt::LeftButton)
        return;
    setCursor(m_HandCursor);
    // Only whole grid steps move the map; dragging right or up shows what lies west or south.
    const int cx = (event->x() - m_PressX) / m_GridStep;
    const int cy = (m_PressY - event->y()) / m_GridStep;
    m_OriginLongitude -= cx * m_Scale;
    m_OriginLatitude -= cy * m_Scale / 2;
    ClampOrigin();
    update();
}

void SiteWidget::enterEvent(QEvent*)
{
    setCursor(m_HandCursor);
}

void SiteWidget::ClampOrigin()
{
    m_OriginLongitude = std::max(m_OriginLongitude, kWestEdge);
    m_OriginLatitude = std::max(m_OriginLatitude, kSouthEdge);
}

void SiteWidget::ResetCoordinateSystemSlot()
{
    m_OriginLongitude = kWestEdge;
    m_OriginLatitude = kSouthEdge;
    m_Scale = kResetScale;
    update();
}

void SiteWidget::SetZoomInSlot()
{
    m_ClickMode = 0;
    setCursor(QCursor(QPixmap(":/Resources/SiteMapPng/zoomInCursor.png")));
}

void SiteWidget::SetZoomOutSlot()
{
    m_ClickMode = 1;
    setCursor(QCursor(QPixmap(":/Resources/SiteMapPng/zoomOutCursor.png")));
}

void SiteWidget::QueryStationLocationSlot()
{
    const QString name = m_NameEdit->text();
    if (name.isEmpty())
        return;
    const QMap<QString, SitePosition>& stations = m_StationTypeCombo->currentIndex() == 0 ? m_BaseStations : m_MoveStations;
    const auto it = stations.constFind(name);
    if (it == stations.cend())
        return;
    CenterOn(it->longitude, it->latitude);
    update();
}

void SiteWidget::CenterOn(double longitude, double latitude)
{
    const double stepsEast = (longitude + 180) / (m_Scale / kUnitsPerDegree);
    const double stepsNorth = (latitude + 90) / (m_Scale / 2 / kUnitsPerDegree);
    // A position that is no number or lies beyond int's steps has no grid step.
    if (!(std::fabs(stepsEast) < INT_MAX) || !(std::fabs(stepsNorth) < INT_MAX))
        return;
    const int cx = static_cast<int>(stepsEast);
    const int cy = static_cast<int>(stepsNorth);
    const int nx = (width() - m_AxisMargin) / m_GridStep + 1;
    const int ny = (height() - m_AxisMargin) / m_GridStep + 1;
    m_OriginLongitude = (cx - nx / 2) * m_Scale + kWestEdge;
    m_OriginLatitude = (cy - ny / 2) * m_Scale / 2 + kSouthEdge;
    ClampOrigin();
}

bool SiteMapCreate()
{
    if (g_SiteWidget)
        return false;
    g_SiteWidget = new SiteWidget();
    g_SiteWidget->InitUi();
    return true;
}

QWidget* SiteMapGetWidget()
{
    return g_SiteWidget;
}

namespace {

// Changes one station's entry through change and repaints only what that
// changed on screen; the visible range is that of the last painting, and a
// change of view repaints the whole widget anyway.
template <typename Change>
void ChangeStation(const char* name, bool rover, Change change)
{
    if (!g_SiteWidget)
        return;
    const QString key = QString::fromUtf8(name);
    const QRect before = g_SiteWidget->StationArea(key, rover);
    change(*g_SiteWidget);
    g_SiteWidget->UpdateStationArea(before, key, rover);
}

} // namespace

void SiteMapDrawBaseStation(const char* name, double b, double l, double h)
{
    ChangeStation(name, false, [&](SiteWidget& map) { map.AddBaseStation(name, b, l, h); });
}

void SiteMapDrawMoveStation(const char* name, double b, double l, double h)
{
    ChangeStation(name, true, [&](SiteWidget& map) { map.AddMoveStation(name, b, l, h); });
}

void SiteMapDeleteBaseStation(const char* name)
{
    ChangeStation(name, false, [&](SiteWidget& map) { map.RemoveBaseStation(name); });
}

void SiteMapDeleteMoveStation(const char* name)
{
    ChangeStation(name, true, [&](SiteWidget& map) { map.RemoveMoveStation(name); });
}

void SiteMapClearStations()
{
    if (!g_SiteWidget)
        return;
    g_SiteWidget->ClearStations();
    g_SiteWidget->update();
}
