#include "OpaqueViewport.h"

#include <QAbstractScrollArea>
#include <QBrush>
#include <QEvent>
#include <QPalette>
#include <QRegion>

void OpaqueViewport::Keep(QAbstractScrollArea* area, int corner)
{
    new OpaqueViewport(area, corner);
}

OpaqueViewport::OpaqueViewport(QAbstractScrollArea* area, int corner)
    : QObject(area), m_Area(area), m_Corner(corner)
{
    area->installEventFilter(this);
    area->viewport()->installEventFilter(this);
    Apply();
}

bool OpaqueViewport::eventFilter(QObject* watched, QEvent* event)
{
    // A polish event follows the style's polish; a style change follows a new style
    // sheet's polish; a palette change brings the colour of a new skin; a resize
    // moves the corners.
    switch (event->type()) {
    case QEvent::Polish:
    case QEvent::StyleChange:
    case QEvent::PaletteChange:
        Apply();
        break;
    case QEvent::Resize:
        if (watched == m_Area->viewport())
            Apply();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void OpaqueViewport::Apply()
{
    QWidget* viewport = m_Area->viewport();
    const QBrush& fill = viewport->palette().brush(viewport->backgroundRole());
    const bool oneColour = fill.style() == Qt::SolidPattern && fill.isOpaque();
    if (oneColour && !viewport->autoFillBackground())
        viewport->setAutoFillBackground(true);
    if (m_Corner <= 0)
        return;
    if (!oneColour) {
        if (!viewport->mask().isEmpty())
            viewport->clearMask();
        return;
    }
    const QRect whole = viewport->rect();
    const int c = m_Corner;
    QRegion kept(whole);
    kept -= QRect(whole.left(), whole.top(), c, c);
    kept -= QRect(whole.right() - c + 1, whole.top(), c, c);
    kept -= QRect(whole.left(), whole.bottom() - c + 1, c, c);
    kept -= QRect(whole.right() - c + 1, whole.bottom() - c + 1, c, c);
    if (viewport->mask() != kept)
        viewport->setMask(kept);
}
