#pragma once

#include <QPoint>
#include <QSize>
#include <Qt>

// Resize codes of the frameless window's 3-pixel frame, numbered as the
// Windows hit-test codes the window was designed around.
enum FrameHitCode {
    FRAME_HIT_NONE = 0,
    FRAME_HIT_LEFT = 10,
    FRAME_HIT_RIGHT = 11,
    FRAME_HIT_TOP = 12,
    FRAME_HIT_TOPLEFT = 13,
    FRAME_HIT_TOPRIGHT = 14,
    FRAME_HIT_BOTTOM = 15,
    FRAME_HIT_BOTTOMLEFT = 16,
    FRAME_HIT_BOTTOMRIGHT = 17
};

constexpr int kFrameWidth = 3;

// Maps a window-relative point to the frame edge or corner under it; a point
// that lies on a child widget is the caller's to exclude.
int FrameHitTest(const QPoint& pos, const QSize& windowSize);

// The edges a system resize moves for a code; empty for FRAME_HIT_NONE.
Qt::Edges FrameHitEdges(int code);

// Cursor shown over a frame code.
Qt::CursorShape FrameHitCursor(int code);
