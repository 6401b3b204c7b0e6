#pragma once

// The UPD client page: its paged table, the detail panel beside it, the context menu and
// the requests built from the row the operator picked. The display widget builds it step by
// step, in its own order, and re-texts it the same way; the page holds no signal of its own.

#include <memory>
#include <vector>

#include <QStringList>

#include "UpdClientInfoMsg.pb.h"

class DetailPanel;
class PagedTable;
class QAction;
class QObject;
class QStandardItemModel;
class QWidget;

class UpdClientPage
{
public:
    UpdClientPage();
    ~UpdClientPage();
    UpdClientPage(const UpdClientPage&) = delete;
    UpdClientPage& operator=(const UpdClientPage&) = delete;

    // Build steps. The table goes on page; the panel and the menu need the table.
    void BuildTable(QWidget* page, QObject* owner);
    void BuildDetailPanel(QWidget* holder, QObject* owner);
    void BuildContextMenu();

    // Re-text steps, in the current language.
    void RetextHeaders();
    void RetextPagingBar();
    void RetextDetailPanel();
    void RetextContextMenu();

    // Writes one page of the answer and keeps the detail panel on its station.
    void Fill(const UpdClientInfoMsg::ClientInfoResponse& answer, int sessionId);
    // For a page not shown: the paging bar follows the answer at once (the next page
    // request reads it), the rows wait. Only the answers that the next fill would not
    // clear away are kept, and of those it would, what the detail panel would show.
    void Hold(std::shared_ptr<const UpdClientInfoMsg::ClientInfoResponse> answer, int sessionId);
    // Writes what Hold kept, so the table and the panel are as if each answer had been
    // written as it came.
    void FillHeld();
    bool HasHeld() const { return !m_Held.empty() || m_HeldDetailSet; }
    void FollowRow(int row);

    // The modify dialog's client: false (after the page's box) unless exactly one row is selected.
    bool SelectedClientInfo(QWidget* parent, UpdClientInfoMsg::ClientInfo* info) const;
    // The request for the current row; false when there is none.
    bool HasCurrentRow() const;
    bool CurrentRowRequest(UpdClientInfoMsg::ClientInfoRequest* request) const;

    PagedTable& Table() const { return *m_Table; }
    DetailPanel& Detail() const { return *m_Detail; }
    QStandardItemModel* Model() const;

    QAction* AddAction() const { return m_AddAction; }
    QAction* ModifyAction() const { return m_ModifyAction; }
    QAction* DeleteAction() const { return m_DeleteAction; }
    QAction* StopAction() const { return m_StopAction; }
    QAction* ConnectAction() const { return m_ConnectAction; }
    QAction* ConnectAllAction() const { return m_ConnectAllAction; }

private:
    void FillRows(const UpdClientInfoMsg::ClientInfoResponse& answer, int sessionId);
    // Where the held answers would have left the table's fill cursor.
    struct HeldFill
    {
        std::shared_ptr<const UpdClientInfoMsg::ClientInfoResponse> answer;
        int sessionId;
        int firstRow;
    };
    void KeepDetailOf(const HeldFill& held);

    std::unique_ptr<PagedTable> m_Table;
    std::vector<HeldFill> m_Held;  // of one session, in arrival order
    int m_HeldSessionId = -1;
    int m_HeldRunningRow = 0;
    int m_HeldRowsShown = 0;  // rows the held answers and those they replaced would show
    bool m_HeldDetailSet = false;
    QStringList m_HeldDetail;  // the followed station's row in a replaced answer
    std::unique_ptr<DetailPanel> m_Detail;
    QAction* m_AddAction = nullptr;
    QAction* m_ModifyAction = nullptr;
    QAction* m_DeleteAction = nullptr;
    QAction* m_StopAction = nullptr;
    QAction* m_ConnectAction = nullptr;
    QAction* m_ConnectAllAction = nullptr;
};
