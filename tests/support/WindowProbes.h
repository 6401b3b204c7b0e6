#pragma once

// Watches a main window built against the test peer: on which thread the
// handlers' changes reach the widgets, and which window signals they emit.

#include <QtTest>

#include <QApplication>
#include <QSet>
#include <QStandardItemModel>
#include <QStringList>
#include <QTextEdit>
#include <QThread>

#include <atomic>
#include <mutex>

#include "KYVShell.h"
#include "ServiceOpMsg.pb.h"
#include "StationBWListDialog.h"
#include "StationInfoMsg.pb.h"
#include "UpdClientInfoMsg.pb.h"
#include "UserOpMsg.pb.h"

namespace OrvaneTest {

// Records the thread on which the display and the dialogs are really changed,
// where the change happens: a widget's show and hide events are sent on the
// thread that calls show() or hide(), and a model or a text pane emits its
// change signals on the thread that edits it, so the direct connections and the
// event filter below run there too. A handler that reached a widget from its
// decode thread is caught here, whatever the window's signals do.
class GuiThreadProbe : public QObject
{
public:
    explicit GuiThreadProbe(KYVShell* window)
    {
        auto* lists = window->findChild<StationBWListDialog*>();
        for (QStandardItemModel* model : {lists->m_BlackListModel, lists->m_WhiteListModel}) {
            const QString name = model == lists->m_BlackListModel ? "black list" : "white list";
            connect(model, &QAbstractItemModel::rowsInserted, this, [this, name] { Touch(name); },
                    Qt::DirectConnection);
            connect(model, &QAbstractItemModel::rowsRemoved, this, [this, name] { Touch(name); },
                    Qt::DirectConnection);
            connect(model, &QAbstractItemModel::modelReset, this, [this, name] { Touch(name); },
                    Qt::DirectConnection);
        }
        for (const char* pane : {"LogTextEdit", "UpdLogTextEdit"}) {
            auto* edit = window->findChild<QTextEdit*>(pane);
            const QString name = pane;
            connect(edit, &QTextEdit::textChanged, this, [this, name] { Touch(name); }, Qt::DirectConnection);
        }
        // The display's user page, which a user modification answer brings up.
        window->findChild<QWidget*>("QueryWidget")->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::ShowToParent:
        case QEvent::HideToParent:
            Touch(watched->objectName());
            break;
        default:
            break;
        }
        return false;
    }

    QStringList OffGuiThread() const
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_OffGuiThread;
    }
    bool Touched(const QString& name) const
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Touched.contains(name);
    }
    void Clear()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Touched.clear();
    }

private:
    void Touch(const QString& name)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Touched.insert(name);
        if (QThread::currentThread() != qApp->thread())
            m_OffGuiThread.append(name);
    }
    mutable std::mutex m_Mutex;
    QSet<QString> m_Touched;
    QStringList m_OffGuiThread;
};

// Records, on the GUI thread, the window signals the handlers emit, in order.
class SignalRecorder : public QObject
{
public:
    explicit SignalRecorder(KYVShell* window)
    {
        auto add = [this](const QString& event) { m_Events.append(event); };
        // Emitted on a decode thread, delivered here queued.
        connect(window, &KYVShell::AddDisplayWidgetTextEditInfoSignal, this,
                [add](QString text) { add("log:" + text); });
        connect(window, &KYVShell::AddDisplayWidgetUpdTextEditInfoSignal, this,
                [add](QString text) { add("upd:" + text); });
        connect(window, &KYVShell::SetUserInfoSignal, this,
                [add](UserOpMsg::UserInfo info) { add("user:" + QString::fromStdString(info.user_name())); });
        connect(window, &KYVShell::DeleteUserInfoRespSignal, this,
                [add](int id) { add("deleted:" + QString::number(id)); });
        connect(window, &KYVShell::UserItemsRefreshSignal, this, [add] { add("refresh"); });
        connect(window, &KYVShell::UserRegisterHintMsgSignal, this,
                [add](bool ok) { add(ok ? "registered:true" : "registered:false"); });
        connect(window, &KYVShell::SetPageUserInfoSignal, this,
                [add](HeldAnswer<UserOpMsg::PageOfUserInfoResponse> page, int) {
                    add("userpage:" + QString::number(page->user_info_size()));
                });
        connect(window, &KYVShell::SetConfigServiceSignal, this,
                [add](ServiceOpMsg::ConfigServiceInfo) { add("config"); });
        connect(window, &KYVShell::ConfigServiceHintMsgSignal, this,
                [add](QString text) { add("confighint:" + text); });
        connect(window, &KYVShell::SetWarningConfigSignal, this,
                [add](ServiceOpMsg::WarningConfigInfo) { add("warnconfig"); });
        connect(window, &KYVShell::WarningSetHintMsgSignal, this,
                [add](QString text) { add("warnhint:" + text); });
        connect(window, &KYVShell::SetCtrlCenterVersionSignal, this,
                [add](QString version) { add("version:" + version); });
        connect(window, &KYVShell::ClearDisplayWidgetBaseTableViewSignal, this, [add] { add("clearbase"); });
        connect(window, &KYVShell::ClearDisplayWidgetRoverTableViewSignal, this, [add] { add("clearrover"); });
        connect(window, &KYVShell::DeviceLoginLogoutSignal, this, [add](QString name, int type, int status) {
            add(QString("device:%1,%2,%3").arg(name).arg(type).arg(status));
        });
        connect(window, &KYVShell::RemoteLoginResultSignal, this,
                [add](int status, int role) { add(QString("login:%1,%2").arg(status).arg(role)); });
        connect(window, &KYVShell::SetBaseStationInfoSignal, this,
                [add](HeldAnswer<StationInfoMsg::BaseStationInfoResponse> answer, int) {
                    add("basepage:" + QString::number(answer->total_count()));
                });
        connect(window, &KYVShell::SetRoverStationInfoSignal, this,
                [add](HeldAnswer<StationInfoMsg::RoverStationInfoResponse> answer, int) {
                    add("roverpage:" + QString::number(answer->total_count()));
                });
        connect(window, &KYVShell::SetUpdClientInfoSignal, this,
                [add](HeldAnswer<UpdClientInfoMsg::ClientInfoResponse> answer, int) {
                    add("updpage:" + QString::number(answer->total_count()));
                });
        connect(window, &KYVShell::SetUpdCalculateInfoSignal, this,
                [add](HeldAnswer<UpdClientInfoMsg::GetUpdCalculateParaResponse>) { add("updpara"); });
        // Where the handlers emit: never on the GUI thread.
        connect(window, &KYVShell::AddDisplayWidgetTextEditInfoSignal, window,
                [this](QString) {
                    if (QThread::currentThread() == qApp->thread())
                        m_EmittedOnGuiThread = true;
                },
                Qt::DirectConnection);
    }

    QStringList m_Events;
    std::atomic<bool> m_EmittedOnGuiThread{false};
};

}  // namespace OrvaneTest
