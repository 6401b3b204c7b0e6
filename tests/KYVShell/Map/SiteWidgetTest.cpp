// The painted site map: grid arithmetic, stations, wheel, clicks, drags and
// the station query, on a 900 x 600 widget.
#include <QtTest>

#include <QComboBox>
#include <QLineEdit>
#include <QPaintEvent>
#include <QScreen>

#include <functional>

#include "SiteWidget.h"
#include "support/WaitUntil.h"

namespace {

// Adds up the pixels the map is asked to paint, and counts the paintings of
// the tools over it.
class PaintCounter : public QObject
{
public:
    // Installs the filter on the map and on every child that exists at construction. Children
    // created later are not counted.
    explicit PaintCounter(QWidget* map) : m_Map(map)
    {
        map->installEventFilter(this);
        for (QWidget* tool : map->findChildren<QWidget*>())
            tool->installEventFilter(this);
    }
    long mapPixels = 0;
    int toolPaintings = 0;
    bool paused = false;  // while the test renders the map itself

protected:
    // Always returns false, so every paint still happens: the counter only watches. mapPixels adds
    // up the area of each rectangle in the paint region, across all paint events.
    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (event->type() != QEvent::Paint || paused)
            return false;
        if (object != m_Map) {
            ++toolPaintings;
            return false;
        }
        for (const QRect& rect : static_cast<QPaintEvent*>(event)->region())
            mapPixels += static_cast<long>(rect.width()) * rect.height();
        return false;
    }

private:
    QWidget* m_Map;
};

} // namespace

// Each test gets a fresh 900 x 600 widget from init(). The helpers below read and set the widget's
// private view fields directly: scale, origin, click mode and the visible range that painting
// sets.
class SiteWidgetTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void gridAndStationAtReset();
    void grabShowsGridAndMarker();
    void queryCentresOnStation_data();
    void queryCentresOnStation();
    void wheelStepKeepsGridCrossing();
    void wheelKeepsScaleFinite();
    void wheelWithoutVerticalDeltaDoesNothing();
    void clickZoomLimits_data();
    void clickZoomLimits();
    void dragsMoveWholeSteps();
    void rightClickReturnsToPanMode();
    void tablesByName();
    void drawnOnlyUpToLastGridLine_data();
    void drawnOnlyUpToLastGridLine();
    void singleInstanceIsClearedWithItsWidget();
    void stationChangesRepaintOnlyWhatChanged();
    void textsAndLayout();
    void englishTexts();

private:
    double Scale() const { return m_Map->m_Scale; }
    QPointF Origin() const { return {m_Map->m_OriginLongitude, m_Map->m_OriginLatitude}; }
    // The origin is in units of 1e-5 degrees, and a grid step of 70 pixels spans one scale in
    // longitude but half a scale in latitude. At reset, the scale of 4000000 gives 40 degrees
    // across and 20 degrees up per step, with the origin at -180 and -90.
    void SetView(double scale, double originLongitude, double originLatitude)
    {
        m_Map->m_Scale = scale;
        m_Map->m_OriginLongitude = originLongitude;
        m_Map->m_OriginLatitude = originLatitude;
    }
    // Returns nullopt for points beyond the grid that was drawn.
    std::optional<QPoint> Screen(double longitude, double latitude)
    {
        m_Map->grab();  // painting sets the visible range
        return m_Map->MapToScreen(longitude, latitude);
    }
    // Sends only a vertical angle delta, where 120 is one notch.
    static void Wheel(QWidget* map, QPoint at, int delta)
    {
        QWheelEvent event(at, map->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(map, &event);
    }
    void Wheel(QPoint at, int delta) { Wheel(m_Map, at, delta); }
    // Press and release only, with no move events in between: the widget judges a drag from these
    // two points.
    void Drag(QPoint from, QPoint to)
    {
        QTest::mousePress(m_Map, Qt::LeftButton, Qt::NoModifier, from);
        QTest::mouseRelease(m_Map, Qt::LeftButton, Qt::NoModifier, to);
    }
    int ClickMode() const { return m_Map->m_ClickMode; }
    QRect VisibleRange() const
    {
        return QRect(QPoint(qRound(m_Map->m_MinLongitude), qRound(m_Map->m_MinLatitude)),
                     QPoint(qRound(m_Map->m_MaxLongitude), qRound(m_Map->m_MaxLatitude)));
    }

    SiteWidget* m_Map = nullptr;
};

void SiteWidgetTest::init()
{
    m_Map = new SiteWidget();
    m_Map->InitUi();
    m_Map->resize(900, 600);
}

void SiteWidgetTest::cleanup()
{
    delete m_Map;
    m_Map = nullptr;
}

// Worked through: x = 70 + (121.5 + 180) / 40 * 70 = 597.6, giving 597. y = 600 - 70 - (31.2 + 90)
// / 20 * 70 = 105.8, giving 105. This is the point where the marker image starts, as
// grabShowsGridAndMarker checks.
void SiteWidgetTest::gridAndStationAtReset()
{
    m_Map->AddBaseStation("JD01", 31.2, 121.5, 15);
    QCOMPARE(Screen(121.5, 31.2), std::optional<QPoint>(QPoint(597, 105)));
    // 12 vertical lines from -180 to 260 degrees, 8 horizontal from -90 to 50.
    QCOMPARE(VisibleRange(), QRect(QPoint(-180, -90), QPoint(260, 50)));
}

void SiteWidgetTest::grabShowsGridAndMarker()
{
    m_Map->AddBaseStation("JD01", 31.2, 121.5, 15);
    const QImage image = m_Map->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    const QImage marker = QImage(":/Resources/SiteMapPng/base_station_marker.png").convertToFormat(QImage::Format_ARGB32);
    QVERIFY(!marker.isNull());
    int opaque = 0;
    for (int y = 0; y < marker.height(); ++y) {
        for (int x = 0; x < marker.width(); ++x) {
            if (qAlpha(marker.pixel(x, y)) == 255) {
                ++opaque;
                // Only fully opaque marker pixels are compared, because partly transparent ones
                // blend with the grid and background beneath.
                QCOMPARE(image.pixel(597 + x, 105 + y), marker.pixel(x, y));
            }
        }
    }
    QVERIFY(opaque > 20);
    // A dashed gray line at x = 70 + 4 * 70; the cells between lines stay white.
    int gray = 0;
    for (int y = 150; y < 250; ++y)
        gray += image.pixel(350, y) == QColor(Qt::gray).rgb();
    // A dashed line gives a range of gray pixels over 100 rows, not an exact count.
    QVERIFY2(gray >= 25 && gray <= 40, qPrintable(QString::number(gray)));
    QCOMPARE(image.pixel(385, 200), qRgb(255, 255, 255));
}

void SiteWidgetTest::queryCentresOnStation_data()
{
    QTest::addColumn<int>("table");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("moves");

    QTest::newRow("base found") << 0 << "JD01" << true;
    QTest::newRow("rover table lacks it") << 1 << "JD01" << false;
    QTest::newRow("rover found") << 1 << "R1" << true;
    QTest::newRow("case-sensitive") << 0 << "jd01" << false;
    QTest::newRow("empty name") << 0 << "" << false;
}

void SiteWidgetTest::queryCentresOnStation()
{
    QFETCH(int, table);
    QFETCH(QString, name);
    QFETCH(bool, moves);

    m_Map->AddBaseStation("JD01", 31.2, 121.5, 0);
    m_Map->AddMoveStation("R1", 31.2, 121.5, 0);
    // A scale of 1000000 means 10 degrees across and 5 degrees up per step. The origin starts at
    // -180, -90 so that a move shows.
    SetView(1000000, -18000000, -9000000);
    m_Map->findChild<QComboBox*>()->setCurrentIndex(table);
    m_Map->findChild<QLineEdit*>()->setText(name);
    m_Map->QueryStationLocationSlot();
    if (!moves) {
        QCOMPARE(Origin(), QPointF(-18000000, -9000000));
        return;
    }
    // The station sits at whole step 12 of longitude and step 6 of latitude. The origin is put 6
    // steps west and 4 steps south of that: (12 - 6) * 10 = 60 degrees and (6 - 4) * 5 = 10
    // degrees.
    QCOMPARE(Origin(), QPointF(6000000, 1000000));
    QCOMPARE(Screen(121.5, 31.2), std::optional<QPoint>(QPoint(500, 233)));
    QCOMPARE(VisibleRange(), QRect(QPoint(60, 10), QPoint(170, 45)));
}

void SiteWidgetTest::wheelStepKeepsGridCrossing()
{
    // The cursor at (400, 300) lies 4.7 steps right and 3.3 steps up from the first crossing, so
    // the crossing 4 and 3 steps in is kept. The scale goes from 4000000 to 3600000, a factor of
    // 0.9. Longitude: -20 - 4 * 36 = -164. Latitude: -30 - 3 * 18 = -84.
    Wheel(QPoint(400, 300), 120);
    QCOMPARE(Scale(), 3600000.0);
    QCOMPARE(Origin(), QPointF(-16400000, -8400000));
    // The line of -20 degrees longitude (4th after the first) and of -30
    // degrees latitude (3rd) stay where they were.
    QCOMPARE(Screen(-20, -30), std::optional<QPoint>(QPoint(70 + 4 * 70, 600 - 70 - 3 * 70)));

    Wheel(QPoint(400, 300), -120);  // one step out about the same crossing
    QCOMPARE(Scale(), 3600000.0 * 1.1);
}

void SiteWidgetTest::wheelKeepsScaleFinite()
{
    m_Map->AddBaseStation("JD01", 31.2, 121.5, 0);
    m_Map->findChild<QLineEdit*>()->setText("JD01");
    // 0.9 to the power of 400 would take the scale far below 1, so the test shows it is held at a
    // lower limit of about 1.
    for (int i = 0; i < 400; ++i)
        Wheel(QPoint(400, 300), 120);
    QVERIFY(Scale() >= 1);
    QVERIFY(Scale() < 1.2);
    m_Map->QueryStationLocationSlot();  // would overflow int without the limit
    QVERIFY(Screen(121.5, 31.2).has_value());

    // And on the way out it is held near 4e9 while the origin stays finite.
    for (int i = 0; i < 1000; ++i)
        Wheel(QPoint(400, 300), -120);
    QVERIFY(Scale() <= 4e9);
    QVERIFY(Scale() > 4e9 / 1.2);
    QVERIFY(std::isfinite(Origin().x()) && std::isfinite(Origin().y()));
}

void SiteWidgetTest::wheelWithoutVerticalDeltaDoesNothing()
{
    // Only a horizontal delta: neither the scale nor the origin may change.
    QWheelEvent event(QPointF(400, 300), QPointF(m_Map->mapToGlobal(QPoint(400, 300))), QPoint(), QPoint(120, 0),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(m_Map, &event);
    QCOMPARE(Scale(), 4000000.0);
    QCOMPARE(Origin(), QPointF(-18000000, -9000000));
}

void SiteWidgetTest::clickZoomLimits_data()
{
    QTest::addColumn<bool>("zoomOutMode");
    QTest::addColumn<double>("before");
    QTest::addColumn<double>("after");

    QTest::newRow("zoom-out clicks at 4000000: nothing") << true << 4000000.0 << 4000000.0;
    QTest::newRow("zoom-out clicks at 2000000: doubled") << true << 2000000.0 << 4000000.0;
    QTest::newRow("zoom-in clicks at 50: halved") << false << 50.0 << 25.0;
    QTest::newRow("zoom-in clicks at 25: nothing") << false << 25.0 << 25.0;
}

void SiteWidgetTest::clickZoomLimits()
{
    QFETCH(bool, zoomOutMode);
    QFETCH(double, before);
    QFETCH(double, after);

    // Going by the rows, SetZoomInSlot is the mode whose clicks double the scale, up to 4000000,
    // and SetZoomOutSlot is the mode whose clicks halve it, down to 25.
    if (zoomOutMode)
        m_Map->SetZoomInSlot();
    else
        m_Map->SetZoomOutSlot();
    SetView(before, 0, 0);
    // With the origin at 0, 0 and the click on the first crossing, the origin stays put and only
    // the scale is compared.
    QTest::mouseClick(m_Map, Qt::LeftButton, Qt::NoModifier, QPoint(70, 530));  // on the first crossing
    QCOMPARE(Scale(), after);
    QCOMPARE(Origin(), QPointF(0, 0));
    // A release in a zoom mode never drags.
    Drag(QPoint(100, 300), QPoint(400, 300));
    QCOMPARE(Origin(), QPointF(0, 0));
}

void SiteWidgetTest::dragsMoveWholeSteps()
{
    SetView(4000000, 0, 0);
    // 69 pixels falls short of one 70-pixel step, so the origin does not move.
    Drag(QPoint(300, 300), QPoint(369, 300));
    QCOMPARE(Origin(), QPointF(0, 0));
    // The map follows the hand: moving right brings the west into view. Two steps of 4000000 gives
    // -8000000 in longitude, and two latitude steps of 2000000 give -4000000.
    Drag(QPoint(300, 300), QPoint(440, 300));  // two steps right: two steps west
    QCOMPARE(Origin(), QPointF(-8000000, 0));
    Drag(QPoint(300, 300), QPoint(300, 160));  // two steps up: two latitude steps south
    QCOMPARE(Origin(), QPointF(-8000000, -4000000));
    Drag(QPoint(300, 300), QPoint(160, 440));  // east and north
    QCOMPARE(Origin(), QPointF(0, 0));
    // Never further west than -180 or south than -90 degrees.
    Drag(QPoint(0, 500), QPoint(890, 10));
    QCOMPARE(Origin(), QPointF(-18000000, -9000000));
    // Only the left button drags.
    QTest::mousePress(m_Map, Qt::MiddleButton, Qt::NoModifier, QPoint(300, 300));
    QTest::mouseRelease(m_Map, Qt::MiddleButton, Qt::NoModifier, QPoint(100, 300));
    QCOMPARE(Origin(), QPointF(-18000000, -9000000));
}

void SiteWidgetTest::rightClickReturnsToPanMode()
{
    // The mode whose clicks halve the scale is mode 1 and uses a bitmap cursor. Panning is mode
    // -1, with an open hand that closes while the left button is down.
    m_Map->SetZoomOutSlot();
    QCOMPARE(ClickMode(), 1);
    QVERIFY(m_Map->cursor().shape() == Qt::BitmapCursor);
    QTest::mousePress(m_Map, Qt::RightButton, Qt::NoModifier, QPoint(300, 300));
    QCOMPARE(ClickMode(), -1);
    QCOMPARE(m_Map->cursor().shape(), Qt::OpenHandCursor);
    QTest::mousePress(m_Map, Qt::LeftButton, Qt::NoModifier, QPoint(300, 300));
    QCOMPARE(m_Map->cursor().shape(), Qt::ClosedHandCursor);
    QTest::mouseRelease(m_Map, Qt::LeftButton, Qt::NoModifier, QPoint(300, 300));
    QCOMPARE(m_Map->cursor().shape(), Qt::OpenHandCursor);
}

void SiteWidgetTest::tablesByName()
{
    m_Map->AddBaseStation("S", 10, 20, 0);
    m_Map->AddMoveStation("S", -10, -20, 0);
    // A second add under the same name replaces the position in the base table only. The rover
    // named "S" is separate.
    m_Map->AddBaseStation("S", 30, 40, 0);  // same name moves the station
    SetView(1000000, 0, 0);
    m_Map->findChild<QLineEdit*>()->setText("S");
    m_Map->QueryStationLocationSlot();
    // From the base at (30, 40) with a scale of 1000000: 40 / 10 - 6 = -2 steps, giving -20
    // degrees, and 30 / 5 - 4 = 2 steps, giving 10 degrees. The rover at (-10, -20) gives -8 and
    // -6 steps.
    QCOMPARE(Origin(), QPointF(-2000000, 1000000));  // the base station's second position
    m_Map->findChild<QComboBox*>()->setCurrentIndex(1);
    m_Map->QueryStationLocationSlot();
    QCOMPARE(Origin(), QPointF(-8000000, -3000000));

    // Removing an unknown name does nothing. After the removal and ClearStations, a query leaves
    // the origin where it was.
    m_Map->RemoveBaseStation("S");
    m_Map->RemoveBaseStation("nobody");
    m_Map->findChild<QComboBox*>()->setCurrentIndex(0);
    SetView(1000000, 0, 0);
    m_Map->QueryStationLocationSlot();
    QCOMPARE(Origin(), QPointF(0, 0));
    m_Map->ClearStations();
    m_Map->findChild<QComboBox*>()->setCurrentIndex(1);
    m_Map->QueryStationLocationSlot();
    QCOMPARE(Origin(), QPointF(0, 0));
}

void SiteWidgetTest::drawnOnlyUpToLastGridLine_data()
{
    QTest::addColumn<double>("longitude");
    QTest::addColumn<double>("latitude");
    QTest::addColumn<bool>("drawn");

    // The reset view ends at 260 degrees east and 50 degrees north. Points exactly on the last
    // line are drawn.
    QTest::newRow("on the last vertical line") << 260.0 << 0.0 << true;
    QTest::newRow("beyond the last vertical line") << 261.0 << 0.0 << false;
    QTest::newRow("on the last horizontal line") << 0.0 << 50.0 << true;
    QTest::newRow("beyond the last horizontal line") << 0.0 << 55.0 << false;
    QTest::newRow("on the first lines") << -180.0 << -90.0 << true;
}

void SiteWidgetTest::drawnOnlyUpToLastGridLine()
{
    QFETCH(double, longitude);
    QFETCH(double, latitude);
    QFETCH(bool, drawn);
    QCOMPARE(Screen(longitude, latitude).has_value(), drawn);
}

// SiteMapCreate succeeds only while no instance exists. Deleting the widget clears the instance,
// so SiteMapGetWidget returns null, draw calls are ignored, and a new create succeeds.
void SiteWidgetTest::singleInstanceIsClearedWithItsWidget()
{
    QVERIFY(!SiteMapGetWidget());
    QVERIFY(SiteMapCreate());
    QVERIFY(!SiteMapCreate());
    QWidget* first = SiteMapGetWidget();
    QVERIFY(first);
    SiteMapDrawBaseStation("A", 1, 2, 3);
    delete first;
    QVERIFY(!SiteMapGetWidget());
    SiteMapDrawBaseStation("A", 1, 2, 3);  // no instance: nothing happens
    QVERIFY(SiteMapCreate());
    delete SiteMapGetWidget();
}

// Drawing and deleting stations through the map's functions repaints what
// changed on screen, no more: the screen then shows what painting the whole
// widget afresh shows, and a station drawn again where it is repaints nothing.
void SiteWidgetTest::stationChangesRepaintOnlyWhatChanged()
{
    // The name field takes the focus when the window is shown: a blinking cursor
    // would repaint it, and the map beneath, between any two looks.
    const int flashTime = QApplication::cursorFlashTime();
    QApplication::setCursorFlashTime(0);
    // Restores the flash time when the test leaves, including when a check fails part way.
    const auto restoreFlashTime = qScopeGuard([flashTime] { QApplication::setCursorFlashTime(flashTime); });
    QVERIFY(SiteMapCreate());
    // The scoped pointer deletes the widget at the end, which also clears the single instance.
    QScopedPointer<QWidget> map(SiteMapGetWidget());
    map->resize(900, 600);
    // At reset the view spans -180..260 degrees east and -90..50 north.
    SiteMapDrawBaseStation("JD01", 31.2, 121.5, 15);
    SiteMapDrawBaseStation("JD02", -10, 100, 15);
    SiteMapDrawMoveStation("流动站一号", 31.2, 121.5, 10);  // over JD01
    map->show();
    QVERIFY(QTest::qWaitForWindowExposed(map.data()));
    QApplication::processEvents();

    struct Step {
        const char* what;
        std::function<void()> change;
        long mostPixels;  // of the map's 900 x 600
        bool toolsRepainted;
    };
    // A 25th of the widget, 21600 pixels: the bound for repainting one station's marker and name.
    const long aStation = 900 * 600 / 25;
    const std::vector<Step> steps = {
        {"drawn again where it is", [] { SiteMapDrawBaseStation("JD01", 31.2, 121.5, 15); }, 0, false},
        {"rover moved off the base", [] { SiteMapDrawMoveStation("流动站一号", 0, 100, 10); }, aStation, false},
        // JD02 at (560, 250): the rover's marker right of JD02's, over its name.
        {"rover moved over the other base's name", [] { SiteMapDrawMoveStation("流动站一号", -10, 112.6, 10); },
         aStation, false},
        {"rover moved out of view", [] { SiteMapDrawMoveStation("流动站一号", 0, 261, 10); }, aStation, false},
        {"moved out of view again", [] { SiteMapDrawMoveStation("流动站一号", 0, 262, 10); }, 0, false},
        {"rover back, under the tools", [] { SiteMapDrawMoveStation("流动站一号", 50, 220, 10); }, aStation, true},
        {"rover from the tools to the first lines, over their values",
         [] { SiteMapDrawMoveStation("流动站一号", -90, -180, 10); }, 2 * aStation, true},
        {"rover off the values again", [] { SiteMapDrawMoveStation("流动站一号", -50, -100, 10); }, aStation, false},
        {"a long name comes", [] { SiteMapDrawBaseStation("上海市浦东新区张江基准站 JD-LONG", -60, -100, 3); },
         2 * aStation, false},
        {"base deleted", [] { SiteMapDeleteBaseStation("JD01"); }, aStation, false},
        {"nobody deleted", [] { SiteMapDeleteMoveStation("nobody"); }, 0, false},
        {"a rover named as a base, over it", [] { SiteMapDrawMoveStation("JD02", -10, 100, 10); }, aStation, false},
        // Zoomed in far: before the map is painted again, the rover's place on the
        // map as painted, not one reckoned with the new scale (billions of pixels away).
        {"zoomed in far, then a rover moves before the painting",
         [&] {
             // 150 notches in at the centre, with no paint in between, so the rover's old place
             // must come from the last painting.
             for (int step = 0; step < 150; ++step)
                 Wheel(map.data(), QPoint(450, 300), 120);
             SiteMapDrawMoveStation("流动站一号", 0, 250, 10);
         },
         900 * 600, true},
        {"all cleared", [] { SiteMapClearStations(); }, 900 * 600, true},
    };
    // The shown pixels come from the screen, and the fresh ones from grab() with counting paused,
    // so only the test's own rendering goes uncounted. differing returns the bounding box of every
    // pixel that differs.
    QScreen* screen = QGuiApplication::primaryScreen();
    // Where the screen differs from a fresh painting (empty when it does not).
    const auto differing = [&](PaintCounter& counter) {
        const QImage shown = screen->grabWindow(map->winId()).toImage().convertToFormat(QImage::Format_RGB32);
        counter.paused = true;
        const QImage fresh = map->grab().toImage().convertToFormat(QImage::Format_RGB32);
        counter.paused = false;
        if (shown == fresh)
            return QRect();
        if (shown.size() != fresh.size())
            return QRect(QPoint(), fresh.size());
        QRect area;
        for (int y = 0; y < fresh.height(); ++y) {
            for (int x = 0; x < fresh.width(); ++x) {
                if (shown.pixel(x, y) != fresh.pixel(x, y))
                    area |= QRect(x, y, 1, 1);
            }
        }
        return area;
    };
    const auto text = [](const QRect& r) {
        return QString("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
    };
    for (const Step& step : steps) {
        // A new counter for each step, so pixels and tool paintings are counted per step.
        PaintCounter counter(map.data());
        step.change();
        QApplication::processEvents();
        // A repaint the system asks for late must not hide a missing one: wait for a
        // while for the screen to come right, then count what was painted.
        QTRY_VERIFY2_WITH_TIMEOUT(differing(counter).isEmpty(),
                                  qPrintable(QString("%1: differs at %2").arg(step.what, text(differing(counter)))),
                                  OrvaneTest::kSlowWorkMs);
        // No more than the step's bound may be painted. A step with a nonzero bound must paint
        // something, and the tools are painted exactly when the step expects it.
        QVERIFY2(counter.mapPixels <= step.mostPixels,
                 qPrintable(QString("%1: %2 pixels").arg(step.what).arg(counter.mapPixels)));
        QVERIFY2(step.mostPixels == 0 || counter.mapPixels > 0, step.what);
        QVERIFY2((counter.toolPaintings > 0) == step.toolsRepainted, step.what);
    }
}

void SiteWidgetTest::textsAndLayout()
{
    auto* combo = m_Map->findChild<QComboBox*>();
    QCOMPARE(combo->itemText(0), QString::fromUtf8(" 基 站"));
    QCOMPARE(combo->itemText(1), QString::fromUtf8(" 移 动 站"));
    QStringList tips;
    // Four 40 x 40 buttons. The tool tips come back in child order, which the expected list fixes.
    for (auto* button : m_Map->findChildren<SiteTypeButton*>()) {
        QCOMPARE(button->objectName(), QString("SiteTypeButton"));
        QCOMPARE(button->size(), QSize(40, 40));
        tips << button->toolTip();
    }
    QCOMPARE(tips, QStringList({"还原", "缩小", "放大", "查询站点"}));
    m_Map->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_Map));
    // grab() forces the layout, so the direct children's geometry is final before it is checked.
    m_Map->grab();
    // The tools sit in a 400 x 50 box at the top right.
    for (QWidget* child : m_Map->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        QVERIFY2(QRect(500, 0, 400, 50).contains(child->geometry()), qPrintable(child->objectName()));
}

void SiteWidgetTest::englishTexts()
{
    QTranslator english;
    QVERIFY(english.load(QCoreApplication::applicationDirPath() + "/orvane_en.qm"));
    QCoreApplication::installTranslator(&english);
    // The texts are set at retranslation, so they stay English after the translator is removed.
    m_Map->RetranslateUi();
    QCoreApplication::removeTranslator(&english);
    auto* combo = m_Map->findChild<QComboBox*>();
    QCOMPARE(QStringList({combo->itemText(0), combo->itemText(1)}), QStringList({"Base Station", "Rover Station"}));
    QStringList tips;
    for (auto* button : m_Map->findChildren<SiteTypeButton*>())
        tips << button->toolTip();
    QCOMPARE(tips, QStringList({"Reset", "Zoom Out", "Zoom In", "Query Station"}));
}

QTEST_MAIN(SiteWidgetTest)
#include "SiteWidgetTest.moc"
