#pragma once

// Records and answers the modal message boxes a test provokes. A timer on the
// GUI thread keeps firing inside the box's own event loop, finds the active
// QMessageBox, writes down its title, text, icon and parent, and clicks the chosen
// button (or rejects the box when it has no such button).

#include <QAbstractButton>
#include <QApplication>
#include <QList>
#include <QMessageBox>
#include <QString>
#include <QTimer>

class MessageBoxRecorder
{
public:
    struct Box
    {
        QString title;
        QString text;
        QMessageBox::Icon icon;
        QWidget* parent;  // null for a box of its own
    };

    explicit MessageBoxRecorder(QMessageBox::StandardButton answer = QMessageBox::Ok)
        : m_Answer(answer)
    {
        m_Timer.setInterval(10);
        QObject::connect(&m_Timer, &QTimer::timeout, [this] { Poll(); });
        m_Timer.start();
    }

    void SetAnswer(QMessageBox::StandardButton answer) { m_Answer = answer; }
    const QList<Box>& Boxes() const { return m_Boxes; }
    void Clear() { m_Boxes.clear(); }

private:
    void Poll()
    {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        m_Boxes.append({box->windowTitle(), box->text(), box->icon(), box->parentWidget()});
        if (QAbstractButton* button = box->button(m_Answer))
            button->click();
        else
            box->reject();
    }

    QMessageBox::StandardButton m_Answer;
    QList<Box> m_Boxes;
    QTimer m_Timer;
};
