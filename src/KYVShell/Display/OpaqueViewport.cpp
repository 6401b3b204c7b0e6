#include "OpaqueViewport.h"

#include <QAbstractScrollArea>
#include <QBrush>
#include <QEvent>
#include <QImage>
#include <QPalette>
#include <QRegion>
#include <QScrollBar>

namespace {

// Whether a widget's own painting covers it: rendered alone onto nothing, no pixel
// shows through.
bool PaintsEveryPixel(QWidget* widget)
{
    if (widget->size().isEmpty())
        return false;
    QImage image(widget->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    widget->render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(line[x]) != 255)
                return false;
        }
    }
    return true;
}

}  // namespace

void OpaqueViewport::Keep(QAbstractScrollArea* area, int corner)
{
    new OpaqueViewport(area, corner);
}

OpaqueViewport::OpaqueViewport(QAbstractScrollArea* area, int corner)
    : QObject(area), m_Area(area), m_Corner(corner)
{
    area->installEventFilter(this);
    area->viewport()->installEventFilter(this);
    area->verticalScrollBar()->installEventFilter(this);
    area->horizontalScrollBar()->installEventFilter(this);
    Apply();
}

bool OpaqueViewport::eventFilter(QObject* watched, QEvent* event)
{
    if (m_Checking)
        return QObject::eventFilter(watched, event);
    // A polish event follows the style's polish; a style change follows a new style
    // sheet's polish; a palette change brings the colour of a new skin; a resize
    // moves the corners and may change what a scroll bar paints.
    switch (event->type()) {
    case QEvent::Polish:
    case QEvent::StyleChange:
    case QEvent::PaletteChange:
        if (watched == m_Area)
            Apply();
        ApplyToScrollBars();
        break;
    case QEvent::Resize:
        if (watched == m_Area->viewport())
            Apply();
        else
            ApplyToScrollBars();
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

void OpaqueViewport::ApplyToScrollBars()
{
    // Unmarked at once, which is always safe; checked once the events of the change
    // are through (rendering a widget sends it the events it has pending).
    for (QScrollBar* bar : {m_Area->verticalScrollBar(), m_Area->horizontalScrollBar()})
        bar->setAttribute(Qt::WA_OpaquePaintEvent, false);
    if (m_CheckQueued)
        return;
    m_CheckQueued = true;
    QMetaObject::invokeMethod(this, [this] {
        m_Checking = true;
        for (QScrollBar* bar : {m_Area->verticalScrollBar(), m_Area->horizontalScrollBar()})
            bar->setAttribute(Qt::WA_OpaquePaintEvent, PaintsEveryPixel(bar));
        m_Checking = false;
        m_CheckQueued = false;
    }, Qt::QueuedConnection);
}
