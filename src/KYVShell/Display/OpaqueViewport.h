#pragma once

#include <QObject>

class QAbstractScrollArea;
class QEvent;

// Keeps a table's viewport filling its own background while that background is one
// opaque colour.
//
// A style sheet that gives a table a background turns its viewport's fill off, so
// that the frame's background shows through. The pixels are the same as when the
// viewport fills the same colour itself, but a see-through viewport makes each
// changed cell repaint every widget beneath it, up to the window. The style sheet
// turns the fill off again whenever it polishes the table (a change of skin), so the
// fill is put back after each polish. A background that is not one opaque colour
// (transparent, a gradient) is left to the frame. Not for an area whose skin rounds
// its frame's corners, as the text edits': the parent shows there, and a filled
// viewport would cover it.
class OpaqueViewport : public QObject
{
public:
    // The helper lives as a child of the area.
    static void Keep(QAbstractScrollArea* area);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit OpaqueViewport(QAbstractScrollArea* area);
    void Apply();

    QAbstractScrollArea* m_Area;
};
