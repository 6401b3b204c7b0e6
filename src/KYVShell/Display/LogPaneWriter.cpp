#include "LogPaneWriter.h"

#include <QEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>

LogPaneWriter::LogPaneWriter(QTextEdit* pane, int holdMs) : QObject(pane), m_Pane(pane)
{
    pane->setReadOnly(true);
    pane->setAcceptRichText(false);
    // Nobody edits a log pane: an undo history would only keep every inserted and
    // trimmed line alive.
    pane->setUndoRedoEnabled(false);
    // The pane's own cursor (and with it the operator's selection) moves down with the
    // text inserted above or where it stands, keeping its text. Kept in place instead,
    // its position would stay at the top while its anchor moved down: a selection
    // growing with every line.
    pane->installEventFilter(this);
    m_Hold.setSingleShot(true);
    m_Hold.setInterval(holdMs);
    connect(&m_Hold, &QTimer::timeout, this, [this] { EndOfHold(); });
}

void LogPaneWriter::InsertAtTop(const QString& text)
{
    if (!m_Pane->isVisible()) {
        // Nothing lays a hidden pane out or paints it, but each edit on its own is
        // still announced to the pane and its listeners: the entries of a hold are
        // one edit here too.
        Park();
        OpenBatch();
        TrimAndInsert(text);
        emit m_Pane->textChanged();
        m_ScrollOnShow = true;
        if (!m_Hold.isActive())
            m_Hold.start();
        return;
    }
    if (m_Hold.isActive()) {
        // Inside a hold the entries go into one open edit block: the document has
        // them at once, the layout sees one change when the block closes. The
        // document announces its changes then too; the pane tells of each at once.
        OpenBatch();
        TrimAndInsert(text);
        emit m_Pane->textChanged();
        return;
    }
    TrimAndInsert(text);
    ScrollToTop();
    m_Hold.start();
}

void LogPaneWriter::OpenBatch()
{
    if (!m_Batch.isNull())
        return;
    m_Batch = QTextCursor(m_Pane->document());
    m_Batch.beginEditBlock();
    m_Pane->viewport()->setUpdatesEnabled(false);
}

void LogPaneWriter::TrimAndInsert(const QString& text)
{
    QTextDocument* document = m_Pane->document();
    // Trim and insert as one edit, and with cursors of our own: moving the pane's
    // cursor would lay the document out again to keep that cursor in view. The
    // cursors are placed, not moved there: a cursor move lays out the block it
    // starts in, here the newest line, which a hold means to lay out later.
    QTextCursor cursor(document); // at the start of the document
    cursor.beginEditBlock();
    if (document->blockCount() > kMaxBlocks) {
        // Remove the oldest lines from the bottom up, starting with the block before
        // the empty last one.
        QTextCursor trim(document);
        trim.setPosition(document->lastBlock().previous().position());
        for (int i = 0; i < kTrimBlocks; ++i) {
            trim.select(QTextCursor::BlockUnderCursor);
            trim.removeSelectedText();
        }
    }
    cursor.insertText(text);
    cursor.endEditBlock();
    // Keep the shaped text of the lines: without it every repaint shapes the shown
    // lines again. The insert made new blocks from the top down to the block that
    // now starts where the text ends (the former first line).
    for (QTextBlock block = document->firstBlock(); block.isValid() && block.position() <= text.size();
         block = block.next())
        block.layout()->setCacheEnabled(true);
}

void LogPaneWriter::EndOfHold()
{
    if (m_Batch.isNull())
        return; // a quiet hold: the next entry is shown at once again
    CloseBatch();
    m_Hold.start();
}

void LogPaneWriter::CloseBatch()
{
    if (m_Batch.isNull())
        return;
    // A pane hidden during the hold is not laid out for the batch either.
    if (!m_Pane->isVisible()) {
        Park();
        m_ScrollOnShow = true;
    }
    m_Batch.endEditBlock();
    m_Batch = QTextCursor();
    ScrollToTop();
    m_Pane->viewport()->setUpdatesEnabled(true);
}

void LogPaneWriter::Park()
{
    // A document without a page size is not laid out when it changes.
    QTextDocument* document = m_Pane->document();
    if (!document->pageSize().isNull())
        document->setPageSize(QSizeF(0, 0));
}

void LogPaneWriter::Unpark()
{
    // Setting the wrap width again has the pane lay its document out for its
    // present width (the page size included).
    m_Pane->setLineWrapColumnOrWidth(m_Pane->lineWrapColumnOrWidth());
}

void LogPaneWriter::ScrollToTop()
{
    // The newest line stays in view.
    m_Pane->verticalScrollBar()->setValue(0);
}

bool LogPaneWriter::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_Pane && event->type() == QEvent::Show) {
        // Entries held while the pane was hidden are laid out now, and the next one
        // is shown at once, as after a quiet moment.
        CloseBatch();
        m_Hold.stop();
        if (m_Pane->document()->pageSize().isNull())
            Unpark();
        if (m_ScrollOnShow) {
            m_ScrollOnShow = false;
            ScrollToTop();
        }
    }
    return QObject::eventFilter(watched, event);
}
