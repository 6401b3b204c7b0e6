#include "OpaqueViewport.h"

#include <QAbstractScrollArea>
#include <QBrush>
#include <QEvent>
#include <QPalette>

void OpaqueViewport::Keep(QAbstractScrollArea* area)
{
    new OpaqueViewport(area);
}

OpaqueViewport::OpaqueViewport(QAbstractScrollArea* area) : QObject(area), m_Area(area)
{
    area->installEventFilter(this);
    area->viewport()->installEventFilter(this);
    Apply();
}

bool OpaqueViewport::eventFilter(QObject* watched, QEvent* event)
{
    // A polish event follows the style's polish; a style change follows a new style
    // sheet's polish; a palette change brings the colour of a new skin.
    switch (event->type()) {
    case QEvent::Polish:
    case QEvent::StyleChange:
    case QEvent::PaletteChange:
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
    if (fill.style() == Qt::SolidPattern && fill.isOpaque() && !viewport->autoFillBackground())
        viewport->setAutoFillBackground(true);
}
