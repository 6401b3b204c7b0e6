/*
 * Builds and runs the caster user page: a paged table under a search bar for user type and
 * account, a detail table that is built but never shown, and a three-entry context menu.
 * PageRequest compares the bar with the filter of the last changed query. It then either asks
 * again for the current page, or clears the table and starts at page 1. Page fills and
 * single-account updates write the row texts through the table, then store the received role,
 * password and expiry on the row's items under kUserReceivedRole, for the modify and delete
 * requests to read back. Every clearing of the table re-runs ShowColumns, so the visible columns
 * follow the type selector.
 */
#include "UserPage.h"

#include <limits>

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

#include "DetailPanel.h"
#include "DialogCommon.h"
#include "KYVDefines.h"
#include "KYVQTableView.h"
#include "PagedTable.h"
#include "RowSelection.h"
#include "StationRequests.h"
#include "StationRows.h"
#include "TableColumns.h"

namespace {

// The user table removes its rows on clearing and creates the rows it writes.
const PagedTable::Layout kUserTable = {"User", KYV_STATION_PAGE_SIZE, USER_COLUMNS, KYV_STATION_PAGE_SIZE,
                                       QT_TRANSLATE_NOOP("DisplayWidget", "账号总数:"), PagedTable::RemoveRows};

// The page's texts, at build and at each language switch.
const char* const kHeaders[USER_COLUMNS] = {
    QT_TRANSLATE_NOOP("DisplayWidget", "用户角色"), QT_TRANSLATE_NOOP("DisplayWidget", "用户名"),
    QT_TRANSLATE_NOOP("DisplayWidget", "密码"),     QT_TRANSLATE_NOOP("DisplayWidget", "注册时间"),
    QT_TRANSLATE_NOOP("DisplayWidget", "联系人"),   QT_TRANSLATE_NOOP("DisplayWidget", "联系电话"),
    QT_TRANSLATE_NOOP("DisplayWidget", "邮箱"),     QT_TRANSLATE_NOOP("DisplayWidget", "QQ号"),
    QT_TRANSLATE_NOOP("DisplayWidget", "单位"),     QT_TRANSLATE_NOOP("DisplayWidget", "ID"),
    QT_TRANSLATE_NOOP("DisplayWidget", "有效时间"),
};
// Combo entries in index order: base users, rover users, administrators. ShowColumns tests index
// 2, and UserTypeOfIndex turns the index into the request's user type.
const char* const kTypeTexts[] = {QT_TRANSLATE_NOOP("DisplayWidget", "基站用户"),
                                  QT_TRANSLATE_NOOP("DisplayWidget", "移动站用户"),
                                  QT_TRANSLATE_NOOP("DisplayWidget", "管理员")};
const char* const kTypeLabelText = QT_TRANSLATE_NOOP("DisplayWidget", "用户类型");
const char* const kAccountLabelText = QT_TRANSLATE_NOOP("DisplayWidget", "账号");
const char* const kQueryText = QT_TRANSLATE_NOOP("DisplayWidget", "查询");
// The menu entries, in menu order: modify, delete, add.
const char* const kMenuTexts[] = {QT_TRANSLATE_NOOP("DisplayWidget", "修改"),
                                  QT_TRANSLATE_NOOP("DisplayWidget", "删除"),
                                  QT_TRANSLATE_NOOP("DisplayWidget", "添加")};

// Modifying asks for one row with Qt's information box, whose one button is the default;
// deleting asks for a row without a box.
const SelectionCheck kModifySelection = {USER_COLUMNS, QMessageBox::Information,
                                         QT_TRANSLATE_NOOP("DisplayWidget", "提示"),
                                         QT_TRANSLATE_NOOP("DisplayWidget", "请选择要修改的用户！！！"),
                                         QT_TRANSLATE_NOOP("DisplayWidget", "您选择了多个用户， 请选择一个！！！"),
                                         QMessageBox::Ok};
const SelectionCheck kDeleteSelection = {std::numeric_limits<int>::max(), QMessageBox::NoIcon, nullptr, nullptr,
                                         nullptr, QMessageBox::NoButton};

// A label and its field, aligned left and 8 px apart.
QHBoxLayout* SearchGroup(QLabel* label, QWidget* field, int leftMargin)
{
    // The label takes no stretch and the field stretch 1. leftMargin lets the account group stand
    // 20 px off the type group, while the type group sits flush at the bar's edge.
    auto* group = new QHBoxLayout();
    group->setSpacing(8);
    group->setContentsMargins(leftMargin, 0, 0, 0);
    group->addWidget(label, 0, Qt::AlignLeft);
    group->addWidget(field, 1, Qt::AlignLeft);
    return group;
}

} // namespace

// Defaulted here, where PagedTable is a complete type, as std::unique_ptr's deleter requires.
UserPage::UserPage() = default;
UserPage::~UserPage() = default;

void UserPage::BuildPage(QWidget* page, QObject* owner)
{
    // The table comes first: the search bar, the hidden columns and the after-clear hook below all
    // go into it.
    m_Table = std::make_unique<PagedTable>(kUserTable, page, owner);
    m_TypeLabel = new QLabel(DisplayText(kTypeLabelText), page);
    m_TypeCombo = new QComboBox(page);
    // Sized from its entries whenever they change (a language switch), not once at the first show.
    m_TypeCombo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    for (const char* type : kTypeTexts)
        m_TypeCombo->addItem(DisplayText(type));
    m_AccountLabel = new QLabel(DisplayText(kAccountLabelText), page);
    m_AccountEdit = new QLineEdit(page);
    // The account field keeps a fixed 200 px whatever the bar's width.
    m_AccountEdit->setFixedWidth(200);
    m_QueryBtn = new QPushButton(DisplayText(kQueryText), page);

    auto* bar = new QHBoxLayout();
    bar->setContentsMargins(5, 5, 5, 0);
    // Stretch factors 0, 1 and 2 give the spare width to the account group and the button, and the
    // button is held at the right edge.
    bar->addLayout(SearchGroup(m_TypeLabel, m_TypeCombo, 0), 0);
    bar->addLayout(SearchGroup(m_AccountLabel, m_AccountEdit, 20), 1);
    bar->addWidget(m_QueryBtn, 2, Qt::AlignRight);

    // Interactive lets the operator drag column widths; AdjustColumnWidths in the display widget
    // sets only the default width.
    m_Table->View()->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    // Role and ID start hidden. ShowColumns touches only role and password, so the ID column stays
    // hidden and only serves FindRowByColumnValue.
    m_Table->View()->setColumnHidden(USER_COL_ROLE, true);
    m_Table->View()->setColumnHidden(USER_COL_ID, true);
    m_Table->SetUpSearchPage(bar, kHeaders, USER_COLUMNS);
    m_Table->PageLayout()->setContentsMargins(0, 5, 0, 0);
    // Every clearing, the fill's included, shows the columns of the chosen user type.
    m_Table->SetAfterClear([this] { ShowColumns(); });

    // The first PageRequest compares against these values, so an untouched bar counts as the same
    // filter and asks for the current page rather than clearing.
    m_QueryTypeIndex = m_TypeCombo->currentIndex();
    m_QueryAccount = m_AccountEdit->text();
}

void UserPage::BuildDetailPanel(QWidget* holder, QObject* owner)
{
    // Nothing writes into the panel and nothing shows it.
    m_DetailView = new QTableView(holder);
    // Two columns, no rows, owned by owner; DetailPanel::SetHeaders names the columns.
    auto* model = new QStandardItemModel(0, 2, owner);
    DetailPanel::SetHeaders(model);
    m_DetailView->setModel(model);
    PagedTable::SetUpView(m_DetailView);
    auto* layout = new QGridLayout(holder);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_DetailView);
    m_DetailView->hide();
    holder->hide();
}

void UserPage::BuildContextMenu()
{
    KYVQTableView* view = m_Table->View();
    // Addresses of the three members in kMenuTexts order, so one loop can create and store each
    // action.
    QAction** const entries[] = {&m_ModifyAction, &m_DeleteAction, &m_AddAction};
    for (int i = 0; i < 3; ++i) {
        *entries[i] = new QAction(DisplayText(kMenuTexts[i]), view);
        view->addAction(*entries[i]);
    }
    // ActionsContextMenu makes the view's actions, in the order they were added, its right-click
    // menu: modify, delete, add.
    view->setContextMenuPolicy(Qt::ActionsContextMenu);
}

void UserPage::RetextSearchBar()
{
    m_TypeLabel->setText(DisplayText(kTypeLabelText));
    m_AccountLabel->setText(DisplayText(kAccountLabelText));
    m_QueryBtn->setText(DisplayText(kQueryText));
    // Stops at the combo's count, so only entries the combo actually has are re-texted.
    for (int i = 0; i < 3 && i < m_TypeCombo->count(); ++i)
        m_TypeCombo->setItemText(i, DisplayText(kTypeTexts[i]));
}

void UserPage::RetextContextMenu()
{
    // Same member order as BuildContextMenu, so each action gets its own text back.
    QAction* const entries[] = {m_ModifyAction, m_DeleteAction, m_AddAction};
    for (int i = 0; i < 3; ++i)
        entries[i]->setText(DisplayText(kMenuTexts[i]));
}

void UserPage::RetextHeaders()
{
    m_Table->RetextHeaders(kHeaders, USER_COLUMNS);
}

UserOpMsg::PageOfUserInfoRequest UserPage::PageRequest()
{
    const int index = m_TypeCombo->currentIndex();
    const QString account = m_AccountEdit->text();
    int start = 0;
    if (index == m_QueryTypeIndex && account == m_QueryAccount) {
        // First index of the current page: the page number less one, times the page size. Were the
        // page size 20, page 3 gives 3 * 20 - 20 = 40.
        start = m_Table->CurrentPage() * KYV_STATION_PAGE_SIZE - KYV_STATION_PAGE_SIZE;
    } else {
        // A changed filter becomes the new query. Clearing runs ShowColumns for the type now
        // chosen, the page label goes back to 1, and start stays 0.
        m_QueryTypeIndex = index;
        m_QueryAccount = account;
        m_Table->Clear();
        m_Table->CurrentPageLabel()->setText(QStringLiteral("1"));
    }
    UserOpMsg::PageOfUserInfoRequest request;
    request.set_start_index(start);
    request.set_page_count(KYV_STATION_PAGE_SIZE);
    // The account goes as typed, an empty text included.
    request.set_user_name(account.toStdString());
    request.set_user_type(UserTypeOfIndex(index));
    return request;
}

void UserPage::FillPage(const UserOpMsg::PageOfUserInfoResponse& page, int sessionId)
{
    // Fill returns the model row that the page's first user went to. User i's received data goes
    // beside the texts at that row plus i.
    const int first = m_Table->Fill(sessionId, UserRows(page), page.total_count());
    for (int i = 0; i < page.user_info_size(); ++i)
        StoreUserData(first + i, page.user_info(i));
}

void UserPage::SetUserInfo(const UserOpMsg::UserInfo& info)
{
    QStandardItemModel* model = m_Table->Model();
    const QStringList texts = UserRowTexts(info);
    int row = 0;
    // FindRowByColumnValue returns false on a match, so this branch is the account that is not yet
    // on the page: a new, centred row is appended.
    if (FindRowByColumnValue(model, USER_COL_ID, static_cast<int>(info.id()), &row)) {
        QList<QStandardItem*> items;
        for (const QString& text : texts) {
            auto* item = new QStandardItem(text);
            item->setTextAlignment(Qt::AlignCenter);
            items.append(item);
        }
        // If the table refuses the row, nothing is stored and no row changes.
        if (!m_Table->AppendCreatedRow(items))
            return;
        // The appended row is the model's last.
        row = model->rowCount() - 1;
    } else {
        // Found: each cell is re-texted in place, and any missing item is created with the new
        // text.
        for (int column = 0; column < texts.size(); ++column) {
            if (QStandardItem* item = model->item(row, column))
                item->setText(texts[column]);
            else
                model->setItem(row, column, new QStandardItem(texts[column]));
        }
    }
    // Both paths end here, so the received role, password and expiry follow every update.
    StoreUserData(row, info);
}

void UserPage::RemoveUserRow(int userId)
{
    int row = 0;
    // Removes only on a match (false return); an unknown ID leaves the model as it is.
    if (!FindRowByColumnValue(m_Table->Model(), USER_COL_ID, userId, &row))
        m_Table->Model()->removeRow(row);
}

bool UserPage::FindRowByColumnValue(QStandardItemModel* model, int column, int value, int* row)
{
    for (int r = 0; r < model->rowCount(); ++r) {
        const QStandardItem* item = model->item(r, column);
        // A row with no item in the column ends the search, so rows past it are never compared,
        // and the out row becomes the row count.
        if (item == nullptr)
            break;
        // Text that is not a decimal integer reads as 0 under toInt.
        if (item->text().toInt(nullptr, 10) == value) {
            *row = r;
            return false;
        }
    }
    *row = model->rowCount();
    return true;
}

bool UserPage::SelectedUserInfo(QWidget* parent, UserOpMsg::UserInfo* info) const
{
    // SelectedRow gives a negative row when the check fails, after any box that kModifySelection
    // calls for.
    const int row = SelectedRow(parent, *m_Table->View(), kModifySelection);
    if (row < 0)
        return false;
    *info = UserRowInfo(*m_Table->Model(), row, SelectedType());
    return true;
}

bool UserPage::SelectedDeletion(QWidget* parent, UserOpMsg::UserOpRequest* request) const
{
    const int row = SelectedRow(parent, *m_Table->View(), kDeleteSelection);
    if (row < 0)
        return false;
    *request->add_user_info() = UserRowToDelete(*m_Table->Model(), row, SelectedType());
    return true;
}

void UserPage::EnableByPress(bool onCell)
{
    // A press off the cells first clears the selection, so no row stays picked while modify and
    // delete are disabled.
    if (!onCell)
        ClearSelection(m_Table->View());
    m_ModifyAction->setEnabled(onCell);
    m_DeleteAction->setEnabled(onCell);
}

void UserPage::ShowColumns()
{
    // Index 2 is the administrator entry of kTypeTexts. The selector is read as it stands, which
    // after PageRequest's clearing is the new query's type.
    const bool administrators = m_TypeCombo->currentIndex() == 2;
    m_Table->View()->setColumnHidden(USER_COL_ROLE, !administrators);
    m_Table->View()->setColumnHidden(USER_COL_PASSWORD, administrators);
}

void UserPage::StoreUserData(int row, const UserOpMsg::UserInfo& user)
{
    QStandardItemModel* model = m_Table->Model();
    // The role goes as an int, the password and expiry as strings, each under kUserReceivedRole on
    // the item of its own column.
    const struct { int column; QVariant value; } data[] = {
        {USER_COL_ROLE, static_cast<int>(user.user_role())},
        {USER_COL_PASSWORD, QString::fromStdString(user.user_password())},
        {USER_COL_EXPIRY, QString::fromStdString(user.expiredate_time())},
    };
    for (const auto& entry : data) {
        // A row without an item in that column skips the value without error.
        if (QStandardItem* item = model->item(row, entry.column))
            item->setData(entry.value, kUserReceivedRole);
    }
}

UserOpMsg::USER_TYPE UserPage::SelectedType() const
{
    return UserTypeOfIndex(m_TypeCombo->currentIndex());
}
