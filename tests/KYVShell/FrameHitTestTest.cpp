// The frameless window's resize frame: which edge or corner a point selects.
#include <QtTest>

#include "FrameHitTest.h"

// Table-driven checks of the two frame functions: FrameHitTest turns a point and a window size
// into a hit code, and FrameHitEdges turns a hit code into Qt edge flags.
class FrameHitTestTest : public QObject
{
    Q_OBJECT

private slots:
    void mapsPointsToCodes_data();
    void mapsPointsToCodes();
    void codesSelectEdges_data();
    void codesSelectEdges();
};

void FrameHitTestTest::mapsPointsToCodes_data()
{
    // The rows show the bands the code keeps for a 100 x 80 window. Side edges answer only one to
    // two pixels in: x 1–2 and x 98 count, but x 0, x 3, x 97 and x 100 do not. The top answers at
    // y 1 and the bottom at y 78. Corners are larger. They reach from 0 to 3 on both axes and
    // include the outer pixels (0,0) and (100,0), which the plain edges reject.
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<int>("code");
    // Window 100 x 80.
    QTest::newRow("top-left corner at (1,1)") << QPoint(1, 1) << int(FRAME_HIT_TOPLEFT);
    QTest::newRow("top-left corner includes origin") << QPoint(0, 0) << int(FRAME_HIT_TOPLEFT);
    QTest::newRow("top-left corner includes (3,3)") << QPoint(3, 3) << int(FRAME_HIT_TOPLEFT);
    QTest::newRow("top-right corner") << QPoint(97, 1) << int(FRAME_HIT_TOPRIGHT);
    QTest::newRow("top-right corner at the outer pixel") << QPoint(100, 0) << int(FRAME_HIT_TOPRIGHT);
    QTest::newRow("bottom-left corner") << QPoint(1, 78) << int(FRAME_HIT_BOTTOMLEFT);
    QTest::newRow("bottom-right corner") << QPoint(99, 79) << int(FRAME_HIT_BOTTOMRIGHT);
    QTest::newRow("left edge 2 px in, 40 down") << QPoint(2, 40) << int(FRAME_HIT_LEFT);
    QTest::newRow("left edge at x 0 is no hit") << QPoint(0, 40) << int(FRAME_HIT_NONE);
    QTest::newRow("x 3 is past the left edge") << QPoint(3, 40) << int(FRAME_HIT_NONE);
    QTest::newRow("right edge") << QPoint(98, 40) << int(FRAME_HIT_RIGHT);
    QTest::newRow("x w-3 is before the right edge") << QPoint(97, 40) << int(FRAME_HIT_NONE);
    QTest::newRow("x w is no hit") << QPoint(100, 40) << int(FRAME_HIT_NONE);
    QTest::newRow("top edge") << QPoint(50, 1) << int(FRAME_HIT_TOP);
    QTest::newRow("top edge at y 0 is no hit") << QPoint(50, 0) << int(FRAME_HIT_NONE);
    // At x 4 the top-left corner square has ended, so the same y that gave a corner at x 1 now
    // gives the top edge.
    QTest::newRow("top edge just past the corner") << QPoint(4, 1) << int(FRAME_HIT_TOP);
    QTest::newRow("left edge just below the corner") << QPoint(1, 4) << int(FRAME_HIT_LEFT);
    QTest::newRow("bottom edge") << QPoint(50, 78) << int(FRAME_HIT_BOTTOM);
    QTest::newRow("y h-3 is above the bottom edge") << QPoint(50, 77) << int(FRAME_HIT_NONE);
    QTest::newRow("centre") << QPoint(50, 40) << int(FRAME_HIT_NONE);
    // Points outside the window produce no hit rather than the nearest edge.
    QTest::newRow("outside on the left") << QPoint(-1, 40) << int(FRAME_HIT_NONE);
}

void FrameHitTestTest::mapsPointsToCodes()
{
    QFETCH(QPoint, point);
    QFETCH(int, code);
    // The size must stay 100 x 80, because every expected code in the table was worked out for
    // that size.
    QCOMPARE(FrameHitTest(point, QSize(100, 80)), code);
}

void FrameHitTestTest::codesSelectEdges_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("edges");
    // No hit maps to an empty flag set, which is 0 once converted to int.
    QTest::newRow("none") << int(FRAME_HIT_NONE) << 0;
    QTest::newRow("left") << int(FRAME_HIT_LEFT) << int(Qt::LeftEdge);
    QTest::newRow("right") << int(FRAME_HIT_RIGHT) << int(Qt::RightEdge);
    QTest::newRow("top") << int(FRAME_HIT_TOP) << int(Qt::TopEdge);
    QTest::newRow("bottom") << int(FRAME_HIT_BOTTOM) << int(Qt::BottomEdge);
    // Each corner code maps to the OR of its two edges, for example TopEdge | LeftEdge.
    QTest::newRow("top-left") << int(FRAME_HIT_TOPLEFT) << int(Qt::TopEdge | Qt::LeftEdge);
    QTest::newRow("top-right") << int(FRAME_HIT_TOPRIGHT) << int(Qt::TopEdge | Qt::RightEdge);
    QTest::newRow("bottom-left") << int(FRAME_HIT_BOTTOMLEFT) << int(Qt::BottomEdge | Qt::LeftEdge);
    QTest::newRow("bottom-right") << int(FRAME_HIT_BOTTOMRIGHT) << int(Qt::BottomEdge | Qt::RightEdge);
}

void FrameHitTestTest::codesSelectEdges()
{
    QFETCH(int, code);
    QFETCH(int, edges);
    // The result is converted to int so that it can be compared with the ORed Qt::Edge values
    // stored in the table.
    QCOMPARE(int(FrameHitEdges(code)), edges);
}

// The tests need no widgets, because both functions work only on points, sizes and codes.
QTEST_GUILESS_MAIN(FrameHitTestTest)
#include "FrameHitTestTest.moc"
