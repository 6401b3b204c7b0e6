#pragma once

#include <QObject>

class QAbstractScrollArea;
class QEvent;

// Keeps a scroll area's viewport filling its own background while that background is
// one opaque colour.
//
// A style sheet that gives a table or a text edit a background turns its viewport's
// fill off, so that the frame's background shows through. The pixels are the same as
// when the viewport fills the same colour itself, but a see-through viewport makes
// each changed cell or line repaint every widget beneath it, up to the window. The
// style sheet turns the fill off again whenever it polishes the area (a change of
// skin), so the fill is put back after each polish. A background that is not one
// opaque colour (transparent, a gradient) is left to the frame.
//
// A scroll bar that paints every pixel of itself opaque (as the skins' do) is marked
// so too, checked after each polish and resize: when it changes (a new line in a log
// pane moves its handle) it is repainted alone as well.
//
// A skin that rounds the frame's corners shows the widgets beneath there: the given
// corners of the viewport (squares of that many pixels) are left out of it, to the
// frame. The area's content must keep clear of them (a text edit's document margin
// does); they take no mouse presses either.
class OpaqueViewport : public QObject
{
public:
    // The helper lives as a child of the area.
    static void Keep(QAbstractScrollArea* area, int corner = 0);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    OpaqueViewport(QAbstractScrollArea* area, int corner);
    void Apply();
    void ApplyToScrollBars();

    QAbstractScrollArea* m_Area;
    int m_Corner;
    bool m_CheckQueued = false;
    bool m_Checking = false;  // the events a check's rendering sends change nothing
};
