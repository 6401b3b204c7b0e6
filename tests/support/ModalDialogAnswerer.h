#pragma once

// Answers the modal dialogs a test runs with exec(), message boxes aside
// (MessageBoxRecorder answers those). A timer on the GUI thread keeps firing
// inside the dialog's own event loop, finds the active modal QDialog, writes
// down its title and answers it the way the test chose: a click on the
// button of that object name, the Escape key, or the window's close button.

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <QTimer>

class ModalDialogAnswerer
{
public:
    enum class Answer { Button, Escape, Close };

    // A click on the named button.
    explicit ModalDialogAnswerer(const QString& buttonName)
        : ModalDialogAnswerer(Answer::Button, buttonName)
    {
    }

    explicit ModalDialogAnswerer(Answer answer, const QString& buttonName = QString())
        : m_Answer(answer)
        , m_ButtonName(buttonName)
    {
        m_Timer.setInterval(10);
        QObject::connect(&m_Timer, &QTimer::timeout, [this] { Poll(); });
        m_Timer.start();
    }

    // The titles of the dialogs answered, in order.
    const QStringList& Titles() const { return m_Titles; }

private:
    void Poll()
    {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog || qobject_cast<QMessageBox*>(dialog) || !dialog->isVisible())
            return;
        m_Titles << dialog->windowTitle();
        switch (m_Answer) {
        case Answer::Button:
            if (auto* button = dialog->findChild<QAbstractButton*>(m_ButtonName))
                button->click();
            else
                qFatal("ModalDialogAnswerer: no button %s", qPrintable(m_ButtonName));
            break;
        case Answer::Escape: {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(dialog, &press);
            break;
        }
        case Answer::Close:
            dialog->close();
            break;
        }
    }

    Answer m_Answer;
    QString m_ButtonName;
    QStringList m_Titles;
    QTimer m_Timer;
};
