#pragma once

#include <QObject>
#include <QTextCursor>
#include <QTimer>

class QTextEdit;

// Writes entries at the top of a read-only log pane, newest first, and bounds its
// length: before each entry a pane of more than 100 lines (blocks) loses its 80
// oldest, keeping the empty last line.
//
// The pane's document holds every entry as soon as it is written; what is put off
// is the work of showing it, which costs several times the edit:
// - a shown pane lays out and paints an entry at once, then holds for holdMs: the
//   entries of the hold are laid out and painted once at its end, and the hold goes
//   on while entries keep coming;
// - a hidden pane is not laid out at all; it is laid out when it is shown again.
// While a pane holds, shown or hidden, its entries are one edit of its document,
// announced by the document at the end of the hold (or when the pane is shown); the
// pane's textChanged still comes with each entry.
class LogPaneWriter : public QObject
{
public:
    static constexpr int kMaxBlocks = 100;
    static constexpr int kTrimBlocks = 80;
    static constexpr int kDefaultHoldMs = 500;

    // Sets the pane up (read-only, plain text, no undo history) and lives as its child.
    explicit LogPaneWriter(QTextEdit* pane, int holdMs = kDefaultHoldMs);

    // Trims the pane, then puts text on its first line; text is data, inserted as it is.
    void InsertAtTop(const QString& text);

private:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void TrimAndInsert(const QString& text);
    void EndOfHold();
    void CloseBatch();
    void Park();
    void Unpark();
    void ScrollToTop();
    void OpenBatch();

    QTextEdit* m_Pane;
    QTimer m_Hold;
    // Holds the edit block of a hold's entries open; null outside a hold's batch.
    QTextCursor m_Batch;
    // Entries came in while the pane was hidden: show the newest when it is shown.
    bool m_ScrollOnShow = false;
};
