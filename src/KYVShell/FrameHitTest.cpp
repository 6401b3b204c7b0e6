/*
 * Turns a window-relative point into a frame resize code, then maps that code to the edges a
 * system resize moves and to the cursor to show. FrameHitTest tests the four corners before the
 * four edges, each within kFrameWidth pixels of a side. The other two functions are pure lookups
 * keyed on its result, and any other code gives empty edges or the arrow cursor.
 */
#include "FrameHitTest.h"

int FrameHitTest(const QPoint& pos, const QSize& windowSize)
{
    const int x = pos.x();
    const int y = pos.y();
    const int w = windowSize.width();
    const int h = windowSize.height();
    const int f = kFrameWidth;

    // Order matters: corners win over edges, and the edge tests are strict
    // so that the outermost pixel column or row alone yields no code.
    if (0 <= x && x <= f && 0 <= y && y <= f)
        return FRAME_HIT_TOPLEFT;
    if (w - f <= x && x <= w && 0 <= y && y <= f)
        return FRAME_HIT_TOPRIGHT;
    if (0 <= x && x <= f && h - f <= y && y <= h)
        return FRAME_HIT_BOTTOMLEFT;
    if (w - f <= x && x <= w && h - f <= y && y <= h)
        return FRAME_HIT_BOTTOMRIGHT;
    // With f = 3 and w = 100, the left band is x = 1 or 2 and the right band is x = 98 or 99. A
    // corner takes 0 to 3 on both axes inclusive, so x = 3, y = 2 is TOPLEFT although x = 3 lies
    // outside the left band.
    if (0 < x && x < f)
        return FRAME_HIT_LEFT;
    if (w - f < x && x < w)
        return FRAME_HIT_RIGHT;
    if (0 < y && y < f)
        return FRAME_HIT_TOP;
    if (h - f < y && y < h)
        return FRAME_HIT_BOTTOM;
    return FRAME_HIT_NONE;
}

Qt::Edges FrameHitEdges(int code)
{
    switch (code) {
    case FRAME_HIT_LEFT: return Qt::LeftEdge;
    case FRAME_HIT_RIGHT: return Qt::RightEdge;
    case FRAME_HIT_TOP: return Qt::TopEdge;
    case FRAME_HIT_BOTTOM: return Qt::BottomEdge;
    case FRAME_HIT_TOPLEFT: return Qt::TopEdge | Qt::LeftEdge;
    case FRAME_HIT_TOPRIGHT: return Qt::TopEdge | Qt::RightEdge;
    case FRAME_HIT_BOTTOMLEFT: return Qt::BottomEdge | Qt::LeftEdge;
    case FRAME_HIT_BOTTOMRIGHT: return Qt::BottomEdge | Qt::RightEdge;
    default: return Qt::Edges();
    }
}

Qt::CursorShape FrameHitCursor(int code)
{
    switch (code) {
    case FRAME_HIT_LEFT:
    case FRAME_HIT_RIGHT: return Qt::SizeHorCursor;
    case FRAME_HIT_TOP:
    case FRAME_HIT_BOTTOM: return Qt::SizeVerCursor;
    case FRAME_HIT_TOPLEFT:
    case FRAME_HIT_BOTTOMRIGHT: return Qt::SizeFDiagCursor;
    case FRAME_HIT_TOPRIGHT:
    case FRAME_HIT_BOTTOMLEFT: return Qt::SizeBDiagCursor;
    default: return Qt::ArrowCursor;
    }
}
