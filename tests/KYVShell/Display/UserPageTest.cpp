// The caster user page unit: the row search of the single answers, and the received
// password, role and expiry that the single answers keep beside the masked cells for the
// modify dialog, on a page built without the window.
#include <QComboBox>
#include <QStandardItemModel>
#include <QTableView>
#include <QWidget>
#include <QtTest>

#include "KYVQTableView.h"
#include "PagedTable.h"
#include "TableColumns.h"
#include "UserPage.h"

namespace {

UserOpMsg::UserInfo Account(unsigned id, const char* password, const char* expiry, UserOpMsg::USER_ROLE role)
{
    UserOpMsg::UserInfo info;
    info.set_id(id);
    info.set_user_name(QString("user%1").arg(id).toStdString());
    info.set_user_password(password);
    info.set_expiredate_time(expiry);
    info.set_user_role(role);
    return info;
}

// A model whose column 9 holds the given texts; an empty text stands for no item at all.
void SetIds(QStandardItemModel& model, const QStringList& ids)
{
    model.setColumnCount(USER_COLUMNS);
    for (int row = 0; row < ids.size(); ++row) {
        model.setItem(row, 0, new QStandardItem("x"));
        if (!ids[row].isEmpty())
            model.setItem(row, USER_COL_ID, new QStandardItem(ids[row]));
    }
}

}  // namespace

class UserPageTest : public QObject
{
    Q_OBJECT

private slots:
    void rowSearch_data();
    void rowSearch();
    void singleAnswersKeepReceivedValues();
};

void UserPageTest::rowSearch_data()
{
    QTest::addColumn<QStringList>("ids");
    QTest::addColumn<int>("value");
    QTest::addColumn<bool>("missing");
    QTest::addColumn<int>("row");

    QTest::newRow("found") << QStringList{"3", "7", "9"} << 7 << false << 1;
    QTest::newRow("first of two") << QStringList{"7", "7"} << 7 << false << 0;
    QTest::newRow("absent") << QStringList{"3", "7"} << 5 << true << 2;
    QTest::newRow("empty model") << QStringList{} << 0 << true << 0;
    // A row without an id item ends the search: the rows below it are not looked at.
    QTest::newRow("behind a gap") << QStringList{"3", "", "7"} << 7 << true << 3;
}

void UserPageTest::rowSearch()
{
    QFETCH(QStringList, ids);
    QFETCH(int, value);
    QFETCH(bool, missing);
    QFETCH(int, row);
    QStandardItemModel model;
    SetIds(model, ids);
    int found = -1;
    QCOMPARE(UserPage::FindRowByColumnValue(&model, USER_COL_ID, value, &found), missing);
    QCOMPARE(found, row);
}

void UserPageTest::singleAnswersKeepReceivedValues()
{
    QWidget page;
    QWidget holder;
    UserPage users;
    users.BuildPage(&page, &page);
    users.BuildDetailPanel(&holder, &page);
    users.BuildContextMenu();
    users.TypeCombo()->setCurrentIndex(2);

    UserOpMsg::PageOfUserInfoResponse answer;
    answer.set_total_count(2);
    *answer.add_user_info() = Account(1, "old1", "2030/1/1 00:00:00", UserOpMsg::USER_ROLE_COMMON);
    *answer.add_user_info() = Account(2, "pw2", "", UserOpMsg::USER_ROLE_COMMON);
    users.FillPage(answer, 5);
    QCOMPARE(users.Table().Model()->rowCount(), 2);

    // Account 1 again, changed: updated in place. Account 3: a new row at the end.
    users.SetUserInfo(Account(1, "new1", "", UserOpMsg::USER_ROLE_SUPER));
    users.SetUserInfo(Account(3, "pw3", "2031/2/2 00:00:00", UserOpMsg::USER_ROLE_SUPER));
    QStandardItemModel* model = users.Table().Model();
    QCOMPARE(model->rowCount(), 3);
    QCOMPARE(model->item(2, USER_COL_NAME)->text(), QString("user3"));

    const struct { int row; const char* password; const char* expiry; UserOpMsg::USER_ROLE role; } expected[] = {
        {0, "new1", "", UserOpMsg::USER_ROLE_SUPER},
        {1, "pw2", "", UserOpMsg::USER_ROLE_COMMON},
        {2, "pw3", "2031/2/2 00:00:00", UserOpMsg::USER_ROLE_SUPER},
    };
    for (const auto& account : expected) {
        users.Table().View()->selectRow(account.row);
        UserOpMsg::UserInfo info;
        QVERIFY(users.SelectedUserInfo(&page, &info));
        QVERIFY2(info.user_password() == account.password, qPrintable(QString("row %1").arg(account.row)));
        QCOMPARE(info.expiredate_time(), std::string(account.expiry));
        QCOMPARE(static_cast<int>(info.user_role()), static_cast<int>(account.role));
        QCOMPARE(static_cast<int>(info.user_type()), static_cast<int>(UserOpMsg::USER_TYPE_ADMINISTRATOR));
        QVERIFY(model->item(account.row, USER_COL_PASSWORD)->text() != QString(account.password));
    }

    // The deletion of account 3 leaves the rows above it.
    users.RemoveUserRow(3);
    users.RemoveUserRow(99);
    QCOMPARE(model->rowCount(), 2);
    QCOMPARE(model->item(1, USER_COL_NAME)->text(), QString("user2"));
}

QTEST_MAIN(UserPageTest)
#include "UserPageTest.moc"
