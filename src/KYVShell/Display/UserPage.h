#pragma once

// The caster user page: its paged table and search bar, the user detail panel (built and
// never shown), the context menu, the query state, the fills and the requests built from
// the account the operator picked. The display widget builds it step by step, in its own
// order, and re-texts it the same way; the page holds no signal of its own.

#include <memory>

#include <QString>

#include "UserOpMsg.pb.h"

class PagedTable;
class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QObject;
class QPushButton;
class QStandardItemModel;
class QTableView;
class QWidget;

class UserPage
{
public:
    UserPage();
    ~UserPage();
    UserPage(const UserPage&) = delete;
    UserPage& operator=(const UserPage&) = delete;

    // Build steps. The page takes its query state from the search bar as built; the menu
    // needs the table.
    void BuildPage(QWidget* page, QObject* owner);
    void BuildDetailPanel(QWidget* holder, QObject* owner);
    void BuildContextMenu();

    // Re-text steps, in the current language. The paging bar keeps the texts it was built with.
    void RetextSearchBar();
    void RetextContextMenu();
    void RetextHeaders();

    // The page request for the search bar's filter: the current page while the filter is the
    // last query's; otherwise the new filter is kept, the table cleared and page 1 asked for.
    UserOpMsg::PageOfUserInfoRequest PageRequest();
    int QueryTypeIndex() const { return m_QueryTypeIndex; }

    // Fills: a page of accounts, one account added or updated in place, one removed.
    void FillPage(const UserOpMsg::PageOfUserInfoResponse& page, int sessionId);
    void SetUserInfo(const UserOpMsg::UserInfo& info);
    void RemoveUserRow(int userId);
    // Searches column for value, stopping at the first row without an item there. True when
    // no row holds it: the out row is then the row count.
    static bool FindRowByColumnValue(QStandardItemModel* model, int column, int value, int* row);

    // The account of the selected row for the modify dialog (after the page's box when not
    // exactly one row is selected), and the deletion request's entry (silently false without
    // a selection). Both take the user type from the selector as it now stands.
    bool SelectedUserInfo(QWidget* parent, UserOpMsg::UserInfo* info) const;
    bool SelectedDeletion(QWidget* parent, UserOpMsg::UserOpRequest* request) const;

    // A press on the table: on a cell, "修改" and "删除" are enabled; elsewhere the selection
    // goes and they are disabled. "添加" keeps its state.
    void EnableByPress(bool onCell);

    PagedTable& Table() const { return *m_Table; }
    QPushButton* QueryButton() const { return m_QueryBtn; }
    QComboBox* TypeCombo() const { return m_TypeCombo; }
    QLineEdit* AccountEdit() const { return m_AccountEdit; }
    QTableView* DetailView() const { return m_DetailView; }
    QAction* ModifyAction() const { return m_ModifyAction; }
    QAction* DeleteAction() const { return m_DeleteAction; }
    QAction* AddAction() const { return m_AddAction; }

private:
    // Administrators show their role and no caster password; base and rover users the reverse.
    void ShowColumns();
    // The received role, password and expiry beside the masked cells of a row.
    void StoreUserData(int row, const UserOpMsg::UserInfo& user);
    UserOpMsg::USER_TYPE SelectedType() const;

    std::unique_ptr<PagedTable> m_Table;
    QLabel* m_TypeLabel = nullptr;
    QComboBox* m_TypeCombo = nullptr;
    QLabel* m_AccountLabel = nullptr;
    QLineEdit* m_AccountEdit = nullptr;
    QPushButton* m_QueryBtn = nullptr;
    QTableView* m_DetailView = nullptr;

    QAction* m_ModifyAction = nullptr;
    QAction* m_DeleteAction = nullptr;
    QAction* m_AddAction = nullptr;

    // The filter of the last query whose filter differed from the one before.
    int m_QueryTypeIndex = 0;
    QString m_QueryAccount;
};
