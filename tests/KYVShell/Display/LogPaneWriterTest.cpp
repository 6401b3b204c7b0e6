// The log-pane writer on a pane of its own, with a short hold: what the pane holds
// after each entry, whether shown, held or hidden, and that the layout catches up.
#include <QtTest>

#include <QMouseEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>

#include "LogPaneWriter.h"
#include "support/LogPaneModel.h"
#include "support/WaitUntil.h"

namespace {

constexpr int kHoldMs = 20;

// Every block has its lines and sits right below the one before it: the document
// is laid out for its present text.
bool LaidOut(QTextEdit* pane)
{
    qreal y = -1;
    for (QTextBlock block = pane->document()->firstBlock(); block.isValid(); block = block.next()) {
        const QTextLayout* layout = block.layout();
        if (layout->lineCount() == 0)
            return false;
        if (y >= 0 && !qFuzzyCompare(1 + layout->position().y(), 1 + y))
            return false;
        y = layout->position().y() + layout->boundingRect().height();
    }
    return true;
}

// A press at from, a move to to with the button held, a release there, as a mouse
// selection is made in the pane.
void Drag(QTextEdit* edit, QPoint from, QPoint to)
{
    QWidget* viewport = edit->viewport();
    QMouseEvent press(QEvent::MouseButtonPress, from, viewport->mapToGlobal(from), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(viewport, &press);
    if (to != from) {
        QMouseEvent move(QEvent::MouseMove, to, viewport->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(viewport, &move);
    }
    QMouseEvent release(QEvent::MouseButtonRelease, to, viewport->mapToGlobal(to), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(viewport, &release);
}

// The middle of the left edge of the character at position in the pane's viewport.
QPoint PointAt(QTextEdit* edit, int position)
{
    QTextCursor cursor(edit->document());
    cursor.setPosition(position);
    const QRect rect = edit->cursorRect(cursor);
    return QPoint(rect.left() + 1, rect.center().y());
}

struct Pane
{
    QWidget window;
    QTextEdit* edit = new QTextEdit(&window);
    LogPaneWriter* writer = new LogPaneWriter(edit, kHoldMs);
    Pane()
    {
        window.resize(400, 200);
        edit->resize(400, 200);
    }
};

} // namespace

class LogPaneWriterTest : public QObject
{
    Q_OBJECT

private slots:
    void paneHoldsEveryEntryAtOnce_data();
    void paneHoldsEveryEntryAtOnce();
    void layoutCatchesUp_data();
    void layoutCatchesUp();
    void selectionStaysAsTheOperatorMadeIt_data();
    void selectionStaysAsTheOperatorMadeIt();
    void entryAfterShowingIsShownAtOnce();
};

void LogPaneWriterTest::paneHoldsEveryEntryAtOnce_data()
{
    QTest::addColumn<bool>("shown");
    QTest::addColumn<int>("turnEvery");   // entries between event-loop turns, 0 for none
    QTest::addColumn<int>("switchEvery"); // entries between hiding and showing the pane, 0 for never
    QTest::newRow("hidden") << false << 0 << 0;
    QTest::newRow("shown, one hold") << true << 0 << 0;
    QTest::newRow("shown, holds ending") << true << 7 << 0;
    QTest::newRow("shown and hidden in turn") << true << 5 << 150;
}

void LogPaneWriterTest::paneHoldsEveryEntryAtOnce()
{
    QFETCH(bool, shown);
    QFETCH(int, turnEvery);
    QFETCH(int, switchEvery);
    Pane pane;
    if (shown) {
        pane.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&pane.window));
    }
    QString model;
    for (int i = 1; i <= 1500; ++i) {
        if (switchEvery && i % switchEvery == 0)
            pane.edit->setVisible(!pane.edit->isVisible());
        if (turnEvery && i % turnEvery == 0)
            QTest::qWait(i % (3 * turnEvery) == 0 ? 2 * kHoldMs : 0);
        // Entries of one and two lines, and some without a line break of their own.
        const QString entry = i % 7 == 0 ? QString("e%1\nmore\n").arg(i)
                              : i % 5 == 0 ? QString("e%1").arg(i)
                                           : QString("e%1\n").arg(i);
        pane.writer->InsertAtTop(entry);
        LogPaneModelInsert(model, entry);
        QCOMPARE(pane.edit->toPlainText(), model);
        QCOMPARE(pane.edit->document()->blockCount(), model.count('\n') + 1);
    }
    QCOMPARE(pane.edit->document()->availableUndoSteps(), 0);
    if (shown) {
        // Shown again, the pane is laid out for what it holds.
        pane.edit->show();
        QTRY_VERIFY_WITH_TIMEOUT(LaidOut(pane.edit), OrvaneTest::kSlowWorkMs);
    }
}

void LogPaneWriterTest::layoutCatchesUp_data()
{
    QTest::addColumn<bool>("hideWhileWriting");
    QTest::newRow("shown pane after a hold") << false;
    QTest::newRow("hidden pane once shown again") << true;
}

void LogPaneWriterTest::layoutCatchesUp()
{
    QFETCH(bool, hideWhileWriting);
    Pane pane;
    pane.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&pane.window));
    for (int i = 1; i <= 60; ++i)
        pane.writer->InsertAtTop(QString("early %1 with a text long enough to take more than one line in the pane\n").arg(i));
    QTRY_VERIFY_WITH_TIMEOUT(LaidOut(pane.edit), OrvaneTest::kSlowWorkMs);
    pane.edit->verticalScrollBar()->setValue(pane.edit->verticalScrollBar()->maximum());
    if (hideWhileWriting)
        pane.edit->hide();
    // The first entry after a quiet moment is laid out at once, the rest at the end of
    // the hold (or when the pane is shown again); the trimming falls among them.
    for (int i = 1; i <= 50; ++i)
        pane.writer->InsertAtTop(QString("late %1\n").arg(i));
    // 61 blocks and 40 entries make 101; the next entry leaves 21 and adds its own.
    QCOMPARE(pane.edit->document()->blockCount(), 21 + 10);
    if (hideWhileWriting) {
        QTest::qWait(2 * kHoldMs);
        pane.edit->show();
    }
    QTRY_VERIFY_WITH_TIMEOUT(LaidOut(pane.edit), OrvaneTest::kSlowWorkMs);
    QTRY_VERIFY_WITH_TIMEOUT(pane.edit->viewport()->updatesEnabled(), OrvaneTest::kSlowWorkMs);
    // The newest line is in view.
    QCOMPARE(pane.edit->verticalScrollBar()->value(), 0);
    QCOMPARE(pane.edit->document()->firstBlock().text(), QString("late 50"));
}

void LogPaneWriterTest::selectionStaysAsTheOperatorMadeIt_data()
{
    // The operator acts on the shown pane; a hidden row then hides it before the
    // entries come (without an act, a hidden pane is never shown, as at start-up).
    // from and to are positions in the text "e5\ne4\ne3\ne2\ne1\n".
    QTest::addColumn<bool>("hideAfter");
    QTest::addColumn<bool>("touch");  // a press (and a drag when from and to differ)
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<QString>("selected");
    for (bool hide : {false, true}) {
        const char* pane = hide ? "hidden" : "shown";
        QTest::addRow("%s: entries alone select nothing", pane) << hide << false << 0 << 0 << QString();
        QTest::addRow("%s: a click at the very top, then entries", pane) << hide << true << 0 << 0 << QString();
        QTest::addRow("%s: a selection up to the first character", pane)
            << hide << true << 5 << 0 << QString("e5") + QChar(QChar::ParagraphSeparator) + "e4";
        QTest::addRow("%s: a selection down from the first character", pane)
            << hide << true << 0 << 4 << QString("e5") + QChar(QChar::ParagraphSeparator) + "e";
        QTest::addRow("%s: a selection in the middle", pane)
            << hide << true << 7 << 4 << QString("4") + QChar(QChar::ParagraphSeparator) + "e";
    }
}

void LogPaneWriterTest::selectionStaysAsTheOperatorMadeIt()
{
    QFETCH(bool, hideAfter);
    QFETCH(bool, touch);
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QString, selected);
    Pane pane;
    const bool shown = touch || !hideAfter;
    if (shown) {
        pane.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&pane.window));
    }
    for (int i = 1; i <= 5; ++i)
        pane.writer->InsertAtTop(QString("e%1\n").arg(i));
    if (shown)
        QTRY_VERIFY_WITH_TIMEOUT(LaidOut(pane.edit), OrvaneTest::kSlowWorkMs);
    if (touch)
        Drag(pane.edit, PointAt(pane.edit, from), PointAt(pane.edit, to));
    QCOMPARE(pane.edit->textCursor().selectedText(), selected);
    if (hideAfter)
        pane.edit->hide();
    // Entries one after the other and in holds, short of a trimming that would take
    // the selected lines away.
    for (int i = 6; i <= 90; ++i) {
        pane.writer->InsertAtTop(QString("e%1\n").arg(i));
        QCOMPARE(pane.edit->textCursor().selectedText(), selected);
        if (i % 30 == 0)
            QTest::qWait(2 * kHoldMs);
    }
    QCOMPARE(pane.edit->textCursor().hasSelection(), !selected.isEmpty());
}

void LogPaneWriterTest::entryAfterShowingIsShownAtOnce()
{
    Pane pane;
    pane.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&pane.window));
    pane.edit->hide();
    for (int i = 1; i <= 30; ++i)
        pane.writer->InsertAtTop(QString("hidden %1\n").arg(i));
    // Shown again before the hold of the hidden entries ends: they are laid out, and
    // the next entry is not held.
    pane.edit->show();
    QVERIFY(LaidOut(pane.edit));
    pane.writer->InsertAtTop("shown\n");
    QVERIFY(LaidOut(pane.edit));
    QCOMPARE(pane.edit->document()->firstBlock().text(), QString("shown"));
    QVERIFY(pane.edit->viewport()->updatesEnabled());
}

QTEST_MAIN(LogPaneWriterTest)
#include "LogPaneWriterTest.moc"
