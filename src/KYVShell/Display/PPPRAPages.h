#pragma once

// The PPP-RTK station and user pages: their paged tables and search rows, the station
// page's detail panel and context menu, and the requests built from the station the
// operator picked. The display widget builds them step by step, in its own order, and
// re-texts them the same way; the pages hold no signal of their own.

#include <memory>

#include "PPPRAInfoMsg.pb.h"

class DetailPanel;
class PagedTable;
class QAction;
class QLabel;
class QLineEdit;
class QObject;
class QPushButton;
class QStandardItemModel;
class QWidget;

class PPPRAPages
{
public:
    PPPRAPages();
    ~PPPRAPages();
    PPPRAPages(const PPPRAPages&) = delete;
    PPPRAPages& operator=(const PPPRAPages&) = delete;

    // Build steps. The station panel and menu need the station table.
    void BuildStationPage(QWidget* page, QObject* owner);
    void BuildStationDetailPanel(QWidget* holder, QObject* owner);
    void BuildUserPage(QWidget* page, QObject* owner);
    void BuildStationContextMenu();

    // Re-text steps, in the current language. The station table keeps the headers it was
    // built with.
    void RetextStationPage();
    void RetextUserPage();
    void RetextStationDetailPanel();
    // "添加站点" to "连接所有站点", the texts the UPD client menu shares.
    void RetextStationContextMenu();

    // Write one page of the answer; the station page keeps its detail panel on its station.
    void FillStations(const PPPRAInfoMsg::PPPRAStationInfoResponse& answer, int sessionId);
    void FillUsers(const PPPRAInfoMsg::PPPRAUserInfoResponse& answer, int sessionId);
    void FollowStationRow(int row);

    // The request for the current station row; false when there is none.
    bool CurrentStationRequest(PPPRAInfoMsg::PPPRAStationRequest* request) const;
    // One entry with every field at its default: the service connects them all.
    static PPPRAInfoMsg::PPPRAStationRequest ConnectAllRequest();

    PagedTable& StationTable() const { return *m_StationTable; }
    PagedTable& UserTable() const { return *m_UserTable; }
    DetailPanel& StationDetail() const { return *m_StationDetail; }

    QAction* AddAction() const { return m_AddAction; }
    QAction* DeleteAction() const { return m_DeleteAction; }
    QAction* StopAction() const { return m_StopAction; }
    QAction* ConnectAction() const { return m_ConnectAction; }
    QAction* ConnectAllAction() const { return m_ConnectAllAction; }

private:
    std::unique_ptr<PagedTable> m_StationTable;
    std::unique_ptr<PagedTable> m_UserTable;
    std::unique_ptr<DetailPanel> m_StationDetail;

    // Search rows; nothing reads their fields. The user page's query button is never placed
    // or shown; without a parent it is ours to delete.
    QLabel* m_StationNameLabel = nullptr;
    QLineEdit* m_StationNameEdit = nullptr;
    QLabel* m_UserStationLabel = nullptr;
    QLineEdit* m_UserStationEdit = nullptr;
    QLabel* m_UserNameLabel = nullptr;
    QLineEdit* m_UserNameEdit = nullptr;
    std::unique_ptr<QPushButton> m_UserQueryBtn;

    QAction* m_AddAction = nullptr;
    QAction* m_DeleteAction = nullptr;
    QAction* m_StopAction = nullptr;
    QAction* m_ConnectAction = nullptr;
    QAction* m_ConnectAllAction = nullptr;
};
