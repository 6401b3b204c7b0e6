// The base-station, rover and caster user pages against the test peer over loopback:
// the window logs in, the peer answers the page requests from its fixtures, and the
// test reads the tables and the requests the peer recorded.
#include <QtTest>

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QTranslator>

#include <memory>
#include <vector>

#include "DisplayWidget.h"
#include "KYVShell.h"
#include "LoginOutDialog.h"
#include "MenuToolBarWidget.h"
#include "StationInfoMsg.pb.h"
#include "UserOpMsg.pb.h"
#include "support/MessageBoxRecorder.h"
#include "support/ModalDialogAnswerer.h"
#include "support/PeerMessages.h"
#include "support/StationMessages.h"
#include "support/TestPeer.h"
#include "support/WindowFixture.h"

using OrvaneTest::Parse;
using OrvaneTest::PeerFrame;
using OrvaneTest::TestPeer;

namespace {

// The fixed six-decimal text the base table is expected to show for the height of 1e30 set on JD01
// in basePageFillsAndPages; the digits are those of the double nearest to 1e30, not a one followed
// by zeros.
const char kBigHeight[] = "1000000000000000019884624838656.000000";

// Reads the literal as UTF-8, so the Chinese interface texts written in this file compare equal to
// the QStrings the widgets and the log hold.
QString U(const char* text)
{
    return QString::fromUtf8(text);
}

// A base-station row with only id, mount point and online status 1 set; callers add height, port
// or status for their case. The id goes through a uint32_t cast, so Base(-1, ...) gives id
// 4294967295.
StationInfoMsg::BaseStationInfo Base(int id, const char* name)
{
    StationInfoMsg::BaseStationInfo base;
    base.set_id(static_cast<uint32_t>(id));
    base.set_access_point(name);
    base.set_online_status(1);
    return base;
}

// A rover row with id, name and mount point only; the id wraps through uint32_t as in Base, and
// callers add positions, speed, port or IP.
StationInfoMsg::RoverStationInfo Rover(int id, const char* name, const char* mountPoint)
{
    StationInfoMsg::RoverStationInfo rover;
    rover.set_id(static_cast<uint32_t>(id));
    rover.set_rover_station_name(name);
    rover.set_access_point(mountPoint);
    return rover;
}

// Accounts 1 .. count, each with a password, a super user every third one.
std::vector<UserOpMsg::UserInfo> Users(int count, int firstId = 1)
{
    std::vector<UserOpMsg::UserInfo> users;
    for (int i = 0; i < count; ++i) {
        UserOpMsg::UserInfo user;
        user.set_id(static_cast<uint32_t>(firstId + i));
        user.set_user_name("user" + std::to_string(firstId + i));
        user.set_user_password("pw" + std::to_string(firstId + i));
        user.set_register_time("2024/03/05 14:07:09");
        // Even offsets (user1, user3, ...) get an expiry date and odd ones an empty one, which the
        // user table shows as its placeholder text (row 1 in userPageRowsAndSingleAnswers).
        user.set_expiredate_time(i % 2 == 0 ? "2030/1/1 00:00:00" : "");
        // Offsets 0, 3, 6, ... are super users: with firstId 1 that is user1, user4, user7, so
        // user1 is super and user2 common.
        user.set_user_role(i % 3 == 0 ? UserOpMsg::USER_ROLE_SUPER : UserOpMsg::USER_ROLE_COMMON);
        users.push_back(user);
    }
    return users;
}

// Translates just the role text, as an English file would.
class RoleTranslator : public QTranslator
{
public:
    // No file is loaded into this translator, so isEmpty is overridden to report that it holds
    // translations.
    bool isEmpty() const override { return false; }
    // Everything but the DisplayWidget context's super-user role text comes back as a null
    // QString, which lets Qt fall back to the source text.
    QString translate(const char* context, const char* source, const char*, int) const override
    {
        if (QByteArray(context) == "DisplayWidget" && U(source) == U("超级用户"))
            return QStringLiteral("Super User");
        return QString();
    }
};

// Finds an entry among the actions attached to the view, where its context-menu entries are, by
// exact text; null when none matches, so callers check the result before triggering it.
QAction* MenuEntry(QTableView* view, const char* text)
{
    for (QAction* action : view->actions()) {
        if (action->text() == U(text))
            return action;
    }
    return nullptr;
}

// The pages a pick and its stop are tried on: the table, its search field and query
// button, the tool bar's stop button, the context menu's stop entry and the stop's kind.
struct StationPage
{
    // objectName of the page's QTableView; the other names are looked up under the window, the
    // tool-bar stop under MenuToolBarWidget.
    const char* table;
    const char* searchEdit;
    const char* queryButton;
    const char* toolBarStop;
    const char* contextStop;
    // The request kind the stop sends, 7 for a base and 9 for a rover, which Sent reads back from
    // the peer's frames.
    int stopKind;
};
// ShowPage, RowStation and PanelStation tell the two pages apart by address, so tests pass these
// constants themselves and never copies.
const StationPage kBasePage = {"BaseTableView", "BaseMountPointEdit", "BaseQueryBtn", "StopBaseStationBtn",
                               "停止基站", 7};
const StationPage kRoverPage = {"RoverTableView", "RoverMountPointEdit", "RoverQueryBtn", "StopMoveStationBtn",
                                "停止移动站", 9};

// The peer keeps the rows whose mount point holds the request's mount-point text, as a
// server filters.
void FilterByMountPoint(TestPeer& peer)
{
    using google::protobuf::Message;
    // Kind 4 is the base page request. A row stays when the request's base_name occurs in its
    // mount point; an empty base_name is found at position 0 of any string, so an unfiltered
    // request keeps every row, while "PD" keeps SHPD02 and drops SHJD01.
    peer.SetPageFilter(4, [](const Message& request, const Message& row) {
        return static_cast<const StationInfoMsg::BaseStationInfo&>(row).access_point().find(
                   static_cast<const StationInfoMsg::PageOfBaseStationInfoRequest&>(request).base_name())
            != std::string::npos;
    });
    // Kind 6 is the rover page request, filtered on the rover's mount point and not its name: "PD"
    // keeps r2 (on SHPD02) and drops r1 (on SHJD01).
    peer.SetPageFilter(6, [](const Message& request, const Message& row) {
        return static_cast<const StationInfoMsg::RoverStationInfo&>(row).access_point().find(
                   static_cast<const StationInfoMsg::PageOfRoverStationInfoRequest&>(request).base_name())
            != std::string::npos;
    });
}

} // namespace

// Each test gets a fresh peer in init, sets its fixtures, starts the logged-in window with
// StartWindow and leaves cleanup to close both; the helpers read tables by objectName and the
// frames the peer recorded.
class StationPagesTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void basePageFillsAndPages();
    void roverPageFills();
    void detailFollowsTheClickedStation();
    void baseCommandsReachThePeer_data();
    void baseCommandsReachThePeer();
    void listCommandsSendListsThenAPage_data();
    void listCommandsSendListsThenAPage();
    void selectionCheckBoxes();
    void browseRoversOpensRoverTab();
    void stopRoverReachesThePeer();
    void userQueryStartAndColumns();
    void userPageRowsAndSingleAnswers();
    void userHandOverKeepsRolePasswordAndExpiry();
    void userDeleteTakesTypeFromSelector();
    void detailPanelsEmptiedAndLetGo_data();
    void detailPanelsEmptiedAndLetGo();
    void stopAndRemoveSendNothingAfterAnEvent_data();
    void stopAndRemoveSendNothingAfterAnEvent();
    void stopActsOnTheStationStillPicked_data();
    void stopActsOnTheStationStillPicked();
    void pickInASecondPartKeptAcrossRefreshes_data();
    void pickInASecondPartKeptAcrossRefreshes();
    void pickOfOneIdFollowsItsStation_data();
    void pickOfOneIdFollowsItsStation();
    void panelFollowsThePickHoweverMade_data();
    void panelFollowsThePickHoweverMade();
    void stopSendsNothingForAPickNotShown_data();
    void stopSendsNothingForAPickNotShown();
    void userDeleteAsksBeforeSending_data();
    void userDeleteAsksBeforeSending();

private:
    void StartWindow();
    QLabel* Label(const char* name) const { return m_Window->findChild<QLabel*>(name); }
    QPushButton* Button(const char* name) const { return m_Window->findChild<QPushButton*>(name); }
    QTableView* View(const char* name) const { return m_Window->findChild<QTableView*>(name); }
    QStandardItemModel* Model(const char* name) const
    {
        return qobject_cast<QStandardItemModel*>(View(name)->model());
    }
    // Text of a model cell, or an empty string when the item does not exist, as for rows past the
    // model's count or cells never filled.
    QString Cell(const char* view, int row, int column) const
    {
        const QStandardItem* item = Model(view)->item(row, column);
        return item ? item->text() : QString();
    }
    // Index of the next frame of that kind at or after from, -1 when none.
    static int FindKind(const std::vector<PeerFrame>& frames, int kind, size_t from = 0);
    // True once the peer holds a user page request (kind 15) starting at start: 0, 18 and 36 for
    // pages 1 to 3 at 18 rows a page.
    bool HasUserQuery(int start) const;
    // Sets the current index and selection directly, with no mouse event and no need for the table
    // to be shown; Click is the mouse path, which requires a visible table.
    void SelectRow(const char* view, int row);
    // typeIndex is the index of the user-type combo: as the requests in these tests show, 1 asks
    // for rover-station users and 2 for administrators.
    void QueryUsers(int typeIndex, const QString& account);
    void Click(const char* view, int row, Qt::MouseButton button = Qt::LeftButton,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    // Heartbeats for the watchdog, started before the window for the relogin event.
    void PrepareEvent(const QString& event);
    // Starts the window and picks the second row of each page (JD02, r2), leaving the rover page shown.
    void StartAndPickSecondRows();
    // One of the events that empty the detail panels: "logout" (left logged out),
    // "login", "relogin" or "offline <mount point>" (the server's notice 2000).
    void FireEvent(const QString& event, const std::vector<StationInfoMsg::BaseStationInfo>& bases);
    void LogInAgain();
    // A user query, waited for at the peer: the connection keeps the order of the
    // requests, so the peer then holds whatever was sent before it.
    void Fence();
    // The stations named by the stop and remove requests the peer holds.
    QStringList Sent(int kind) const;
    // Brings up the rover page for kRoverPage and the base page for any other StationPage.
    void ShowPage(const StationPage& page);
    QToolButton* ToolBarStop(const StationPage& page) const
    {
        return m_Window->findChild<MenuToolBarWidget*>()->findChild<QToolButton*>(page.toolBarStop);
    }
    // The one row highlighted on a station page, -1: none.
    int Highlighted(const StationPage& page) const
    {
        // Hidden rows (those past a short page's stations) do not count, and neither does a
        // selection of more than one row.
        const QModelIndexList rows = View(page.table)->selectionModel()->selectedRows();
        return rows.size() == 1 && !View(page.table)->isRowHidden(rows[0].row()) ? rows[0].row() : -1;
    }
    // The station of a table row, or of a panel: a base's mount point, a rover's name and
    // mount point (the rover panel has no name row: its IP row carries the name in these
    // cases).
    QString RowStation(const StationPage& page, int row) const;
    QString PanelStation(const StationPage& page) const;
    // The value column of a detail panel.
    QStringList Values(const char* view) const
    {
        QStringList values;
        for (int row = 0; row < Model(view)->rowCount(); ++row)
            values << Cell(view, row, 1);
        return values;
    }

    // A new peer per test, made in init before the window so the fixtures can be set before
    // StartWindow logs in.
    std::unique_ptr<TestPeer> m_Peer;
    // Set by StartLoggedInWindow and closed through CloseLoggedInWindow in cleanup; null until the
    // test starts the window.
    KYVShell* m_Window = nullptr;
    DisplayWidget* m_Display = nullptr;
};

void StationPagesTest::initTestCase()
{
    // No startup pause for the window; closing each test's window in cleanup must not quit the
    // application before the next test runs.
    KYVShell::SetStartupPauseMs(0);
    QApplication::setQuitOnLastWindowClosed(false);
}

void StationPagesTest::init()
{
    // Timings are static on KYVShell, so every test sets them again; the default leaves out the
    // watchdog's relogin, which PrepareEvent turns back on only for the relogin rows.
    KYVShell::SetTimings(OrvaneTest::WithoutRelogin(OrvaneTest::ShortTimings()));
    m_Peer.reset(new TestPeer());
    // The answer the peer gives to the login; set before StartWindow, which waits for the window
    // to be logged in.
    m_Peer->SetLoginAnswer(20, 1);
}

void StationPagesTest::cleanup()
{
    // Runs after a failed test as well, so the window and peer are closed whatever state the test
    // left them in.
    OrvaneTest::CloseLoggedInWindow(m_Peer, m_Window, m_Display);
}

void StationPagesTest::StartWindow()
{
    OrvaneTest::StartLoggedInWindow(*m_Peer, m_Window, m_Display);
}

int StationPagesTest::FindKind(const std::vector<PeerFrame>& frames, int kind, size_t from)
{
    // A linear scan from from; a from past the end returns -1. Callers pass a previous index plus
    // one to step through repeated frames of one kind.
    for (size_t i = from; i < frames.size(); ++i) {
        if (frames[i].kind == kind)
            return static_cast<int>(i);
    }
    return -1;
}

bool StationPagesTest::HasUserQuery(int start) const
{
    return OrvaneTest::FindRequest<UserOpMsg::PageOfUserInfoRequest>(
        *m_Peer, 15, [start](const auto& request) { return request.start_index() == start; });
}

void StationPagesTest::SelectRow(const char* view, int row)
{
    QTableView* table = View(view);
    // The current index is set before the selection, so the view's current row and its selected
    // row name the same row, as a click leaves them.
    table->setCurrentIndex(table->model()->index(row, 0));
    table->selectRow(row);
}

void StationPagesTest::QueryUsers(int typeIndex, const QString& account)
{
    // Type and account are set before the click, so the query reads the new values; an unchanged
    // filter asks for the current page again.
    m_Window->findChild<QComboBox*>("UserTypeCombo")->setCurrentIndex(typeIndex);
    m_Window->findChild<QLineEdit*>("UserAccountEdit")->setText(account);
    Button("UserQueryBtn")->click();
}

// A click on the row's first shown cell, on the page shown for it.
void StationPagesTest::Click(const char* view, int row, Qt::MouseButton button, Qt::KeyboardModifiers modifiers)
{
    QTableView* table = View(view);
    // A QVERIFY here ends only this helper on failure; tests that go on after
    // StartAndPickSecondRows check QTest::currentTestFailed themselves.
    QVERIFY(table->isVisible());
    // The user table hides column 0 for some user types, and a hidden column has no visual
    // rectangle, so the first shown column is clicked.
    int column = 0;
    while (table->isColumnHidden(column))
        ++column;
    const QRect cell = table->visualRect(table->model()->index(row, column));
    QVERIFY(cell.isValid());
    QTest::mouseClick(table->viewport(), button, modifiers, cell.center());
    // The click must have moved the current index to that row; a click on an invalid rectangle or
    // a hidden row would leave it elsewhere.
    QCOMPARE(table->currentIndex().row(), row);
}

void StationPagesTest::StartAndPickSecondRows()
{
    StartWindow();
    // Both fixtures must be in the tables before anything is clicked: JD02 in base row 1 and r2 in
    // rover row 1.
    QTRY_COMPARE_WITH_TIMEOUT(Cell("BaseTableView", 1, 0), QString("JD02"), OrvaneTest::kWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(Cell("RoverTableView", 1, 0), QString("r2"), OrvaneTest::kWaitMs);
    // The base page is the one shown after login, so its row is clicked first; the rover page is
    // then brought up because Click needs a visible table.
    Click("BaseTableView", 1);
    m_Display->MoveStationBtnClickedSlot();
    Click("RoverTableView", 1);
}

void StationPagesTest::PrepareEvent(const QString& event)
{
    // Only the relogin event needs heartbeats; every other event keeps the timings init set.
    if (event != "relogin")
        return;
    // Heartbeats keep the login until the test stops them.
    KYVShellTimings timings = OrvaneTest::ShortTimings();
    // The watchdog logs in again after 1500 of heartbeat silence; the peer's status notices every
    // 50 keep the silence short until FireEvent stops them.
    timings.heartbeatSilenceMs = 1500;
    KYVShell::SetTimings(timings);
    m_Peer->StartStatusNotices(50);
}

void StationPagesTest::FireEvent(const QString& event, const std::vector<StationInfoMsg::BaseStationInfo>& bases)
{
    // The number of super-user login lines in the log before the event; loggedInAgain waits for
    // more than this, so an earlier login line does not satisfy it.
    const int logins = OrvaneTest::LogCount(m_Window, "超级用户登录成功!");
    auto loggedInAgain = [&] {
        QTRY_VERIFY_WITH_TIMEOUT(OrvaneTest::LogCount(m_Window, "超级用户登录成功!") > logins, OrvaneTest::kWaitMs);
    };
    if (event == "logout") {
        const int logouts = OrvaneTest::LogCount(m_Window, "admin退出登录成功!");
        // The logout line is counted right after the emit with no wait, so the logout must have
        // finished within the emitted signal.
        emit m_Window->findChild<LoginOutDialog*>()->LoginOutSignal();
        QCOMPARE(OrvaneTest::LogCount(m_Window, "admin退出登录成功!"), logouts + 1);
    } else if (event == "login") {
        emit m_Window->findChild<MenuToolBarWidget*>()->RemoteLoginSignal();
        loggedInAgain();
    } else if (event == "relogin") {
        // With the notices stopped the silence passes the limit and the watchdog logs in again;
        // the notices then restart so the new login is not dropped in turn.
        m_Peer->StopStatusNotices();
        loggedInAgain();
        m_Peer->StartStatusNotices(50);
    } else {
        // Takes everything after the first space: "offline JD02" gives "JD02".
        const QString name = event.section(' ', 1);
        StationInfoMsg::BaseStationInfoResponse notice;
        for (const StationInfoMsg::BaseStationInfo& base : bases) {
            if (QString::fromStdString(base.access_point()) == name)
                *notice.add_base_station_info() = base;
        }
        // The notice must name exactly one station: a name missing from bases, or two bases on one
        // mount point, fails here before anything is pushed.
        QCOMPARE(notice.base_station_info_size(), 1);
        // Kind 2000 is the server's notice that a station went offline by itself; the wait below
        // looks for the mount point followed by the window's offline text in the log.
        QVERIFY(m_Peer->PushNotice(2000, notice));
        QTRY_VERIFY_WITH_TIMEOUT(OrvaneTest::LogText(m_Window).contains(name + U(" 自动下线")), OrvaneTest::kWaitMs);
    }
}

void StationPagesTest::LogInAgain()
{
    // Used after the logout event, which leaves the window logged out, so the later refreshes can
    // reach the peer again.
    const int logins = OrvaneTest::LogCount(m_Window, "超级用户登录成功!");
    emit m_Window->findChild<MenuToolBarWidget*>()->RemoteLoginSignal();
    QTRY_VERIFY_WITH_TIMEOUT(OrvaneTest::LogCount(m_Window, "超级用户登录成功!") > logins, OrvaneTest::kWaitMs);
}

void StationPagesTest::Fence()
{
    // Counting the user page requests before the call and waiting for a higher count means a query
    // sent earlier does not satisfy the wait.
    const int before = OrvaneTest::CountKind(*m_Peer, 15);
    m_Display->SendQueryUserSignalSlot();
    QTRY_VERIFY_WITH_TIMEOUT(OrvaneTest::CountKind(*m_Peer, 15) > before, OrvaneTest::kWaitMs);
}

QStringList StationPagesTest::Sent(int kind) const
{
    QStringList names;
    for (const PeerFrame& frame : OrvaneTest::FramesOfKind(*m_Peer, kind)) {
        // Kind 9 frames carry rover stop requests, named here by rover name; kinds 7 and 8 carry
        // base requests, named by mount point. Callers pass only 7, 8 and 9.
        if (kind == 9) {
            const auto request = Parse<StationInfoMsg::RoverStationInfoRequest>(frame);
            for (const StationInfoMsg::RoverStationInfo& rover : request.rover_station_info())
                names << QString::fromStdString(rover.rover_station_name());
        } else {
            const auto request = Parse<StationInfoMsg::BaseStationInfoRequest>(frame);
            for (const StationInfoMsg::BaseStationInfo& base : request.base_station_info())
                names << QString::fromStdString(base.access_point());
        }
    }
    return names;
}

void StationPagesTest::ShowPage(const StationPage& page)
{
    // An address comparison: only kRoverPage itself shows the rover page.
    if (&page == &kRoverPage)
        m_Display->MoveStationBtnClickedSlot();
    else
        m_Display->BaseStationBtnClickedSlot();
}

void StationPagesTest::basePageFillsAndPages()
{
    std::vector<StationInfoMsg::BaseStationInfo> bases;
    StationInfoMsg::BaseStationInfo south = Base(1, "JD01");
    // A latitude of -0.5 degrees is expected as -0°30'0.000000": the sign is kept though the whole
    // degrees are 0, and half a degree is 30 minutes.
    south.mutable_base_station_blh()->set_b(-0.5);
    south.mutable_base_station_blh()->set_h(1e30);
    // 1536 bytes are expected as "1.500KB": 1536 / 1024 = 1.5, with three decimals.
    south.set_cumulative_data(1536);
    // Online status 3 is expected to show the text checked in column 4, unlike the status 1 that
    // Base sets on the other stations.
    south.set_online_status(3);
    bases.push_back(south);
    for (int i = 2; i <= 37; ++i)
        bases.push_back(Base(i, ("B" + std::to_string(i)).c_str()));
    // 37 stations with a total of 37: at 18 rows a page that makes pages of 18, 18 and 1, so the
    // page count label reads 3.
    m_Peer->SetPageFixture(4, bases, 37);
    StartWindow();

    QTRY_COMPARE_WITH_TIMEOUT(Label("BasePageCountLabel")->text(), QString("3"), OrvaneTest::kWaitMs);
    QCOMPARE(Label("BaseTotalLabel")->text(), QString("37"));
    QTableView* view = View("BaseTableView");
    QCOMPARE(Cell("BaseTableView", 0, 0), QString("JD01"));
    QCOMPARE(Cell("BaseTableView", 0, 3), QString("1.500KB"));
    QCOMPARE(Cell("BaseTableView", 0, 4), U("下线"));
    QCOMPARE(Cell("BaseTableView", 0, 6), U("-0\xC2\xB0" "30'0.000000\""));
    QCOMPARE(Cell("BaseTableView", 0, 8), QString(kBigHeight));
    // Row 17 holds the eighteenth station, B18: the first page is full, and every row of it is
    // shown.
    QCOMPARE(Cell("BaseTableView", 17, 0), QString("B18"));
    for (int row = 0; row < 18; ++row)
        QVERIFY(!view->isRowHidden(row));
    // On page 1 there is no earlier page, so Prev is off and Next is on.
    QVERIFY(!Button("BasePrevBtn")->isEnabled());
    QVERIFY(Button("BaseNextBtn")->isEnabled());

    // Next moves the label; the next refresh asks for the second page.
    m_Peer->ClearFrames();
    Button("BaseNextBtn")->click();
    QCOMPARE(Label("BaseCurrentPageLabel")->text(), QString("2"));
    // The second page starts at index (2 - 1) × 18 = 18, so its first row is B19.
    QTRY_VERIFY_WITH_TIMEOUT(OrvaneTest::FindRequest<StationInfoMsg::PageOfBaseStationInfoRequest>(
                                 *m_Peer, 4, [](const auto& request) { return request.start_index() == 18; }),
                             OrvaneTest::kWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(Cell("BaseTableView", 0, 0), QString("B19"), OrvaneTest::kWaitMs);

    // The third page holds one station: the other rows are hidden again.
    Button("BaseNextBtn")->click();
    // The third page starts at index 36 and holds only B37; the model keeps its other 17 rows,
    // hidden.
    QTRY_COMPARE_WITH_TIMEOUT(Cell("BaseTableView", 0, 0), QString("B37"), OrvaneTest::kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(view->isRowHidden(1), OrvaneTest::kWaitMs);
    QVERIFY(!view->isRowHidden(0));
}

void StationPagesTest::roverPageFills()
{
    StationInfoMsg::RoverStationInfo moving = Rover(5, "r1", "JD01");
    // The GPS time is expected as "2018-3-5 8:7:12.5": fields without zero padding and the
    // fractional second kept.
    OrvaneTest::SetGpsTime(moving.mutable_gps_time(), 2018, 3, 5, 8, 7, 12.5);
    moving.mutable_base_station_blh()->set_b(30);
    moving.mutable_base_station_blh()->set_l(120);
    moving.mutable_rover_station_blh()->set_b(30);
    // The rover is one degree of longitude east of its base at latitude 30, which the distance
    // column shows as 96.4 Km.
    moving.mutable_rover_station_blh()->set_l(121);
    // A speed of 10 is expected as 36.0 km/h: 10 × 3.6, the factor from metres per second to
    // kilometres per hour.
    moving.set_speed(10);
    StationInfoMsg::RoverStationInfo still = Rover(6, "r2", "JD01");
    // The still rover sits on its base, so distance and speed both read 0.0.
    for (StationInfoMsg::BLH* blh : {still.mutable_base_station_blh(), still.mutable_rover_station_blh()}) {
        blh->set_b(31.8);
        blh->set_l(121.5);
    }
    m_Peer->SetPageFixture(6, std::vector<StationInfoMsg::RoverStationInfo>{moving, still});
    StartWindow();

    QTRY_COMPARE_WITH_TIMEOUT(Cell("RoverTableView", 0, 0), QString("r1"), OrvaneTest::kWaitMs);
    QCOMPARE(Label("RoverTotalLabel")->text(), QString("2"));
    QCOMPARE(Cell("RoverTableView", 0, 20), QString("2018-3-5 8:7:12.5"));
    QCOMPARE(Cell("RoverTableView", 0, 21), QString("96.4 Km"));
    QCOMPARE(Cell("RoverTableView", 0, 22), QString("36.0 km/h"));
    QCOMPARE(Cell("RoverTableView", 1, 21), QString("0.0 Km"));
    QCOMPARE(Cell("RoverTableView", 1, 22), QString("0.0 km/h"));
    QVERIFY(!View("RoverTableView")->isRowHidden(1));
    // Two rovers fill rows 0 and 1; row 2 and the rest of the page stay hidden.
    QVERIFY(View("RoverTableView")->isRowHidden(2));
}

void StationPagesTest::detailFollowsTheClickedStation()
{
    std::vector<StationInfoMsg::BaseStationInfo> bases = {Base(1, "JD01"), Base(2, "JD02")};
    bases[1].mutable_base_station_blh()->set_h(10.5);
    bases[1].set_port(2101);
    m_Peer->SetPageFixture(4, bases);
    StartWindow();
    QTRY_COMPARE_WITH_TIMEOUT(Cell("BaseTableView", 1, 0), QString("JD02"), OrvaneTest::kWaitMs);

    QTableView* view = View("BaseTableView");
    const QModelIndex second = view->model()->index(1, 0);
    // A real mouse click on the second row, so the panel is filled through the selection handling
    // the operator triggers.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, view->visualRect(second).center());
    // Detail panel rows: 0 the mount point, 3 the height with six decimals, 8 the port.
    QCOMPARE(Cell("BaseDetailTable", 0, 1), QString("JD02"));
    QCOMPARE(Cell("BaseDetailTable", 3, 1), QString("10.500000"));
    QCOMPARE(Cell("BaseDetailTable", 8, 1), QString("2101"));
    // Kept to check after the refresh that row 0's item is re-texted in place, not replaced by a
    // new one.
    const QStandardItem* firstCell = Model("BaseTableView")->item(0, 0);

    // The station moves to the top of the page and changes: the highlight and the panel
    // follow it, and the refresh re-texts the same items.
    bases[1].mutable_base_station_blh()->set_h(20.25);
    // The picked JD02 now comes first, with a new height of 20.25.
    m_Peer->SetPageFixture(4, std::vector<StationInfoMsg::BaseStationInfo>{bases[1], bases[0]});
    QTRY_COMPARE_WITH_TIMEOUT(Cell("BaseDetailTable", 3, 1), QString("20.250000"), OrvaneTest::kWaitMs);
    QCOMPARE(Cell("BaseTableView", 0, 0), QString("JD02"));
    // The selection moved with the station from row 1 to row 0.
    QCOMPARE(view->selectionModel()->selectedRows(), QModelIndexList{view->model()->index(0, 0)});
    QCOMPARE(Model("BaseTableView")->item(0, 0), firstCell);

    // Off the page the pick goes, once the next page has not brought it back: the panel
    // empties.
    m_Peer->SetPageFixture(4, std::vector<StationInfoMsg::BaseStationInfo>{bases[0]});
    // Nine empty values: the panel keeps its nine rows and only their value column is cleared.
    QTRY_COMPARE_WITH_TIMEOUT(Values("BaseDetailTable"), QStringList(QVector<QString>(9).toList()),
                              OrvaneTest::kWaitMs);
    QVERIFY(!view->selectionModel()->hasSelection());
}

void StationPagesTest::baseCommandsReachThePeer_data()
{
    QTest::addColumn<QString>("slot");
    QTest::addColumn<int>("kind");
    // Kind 7 is the stop request and kind 8 the remove request for a base station.
    QTest::newRow("stop base") << "SendStopBaseStationSlot" << 7;
    QTest::newRow("remove base") << "SendRemoveBaseStationSlot" << 8;
}

void StationPagesTest::baseCommandsReachThePeer()
{
    QFETCH(QString, slot);
    QFETCH(int, kind);
    m_Peer->SetPageFixture(4, std::vector<StationInfoMsg::BaseStationInfo>{Base(1, "JD01"), Base(42, "站点2")});
    StartWindow();
    QTRY_COMPARE_WITH_TIMEOUT(Cell("BaseTableView", 1, 0), U("站点2"), OrvaneTest::kWaitMs);

    // Without a selected row nothing is sent.
    m_Peer->ClearFrames();
    // The first call comes with no row selected; the count of 1 below shows that it sent nothing.
    QVERIFY(QMetaObject::invokeMethod(m_Display, slot.toLatin1().constData()));
    SelectRow("BaseTableView", 1);
    QVERIFY(QMetaObject::invokeMethod(m_Display, slot.toLatin1().constData()));
    QVERIFY(m_Peer->WaitForKind(kind, OrvaneTest::kWaitMs));
    // Waits until a base page request (kind 4) is recorded after the command's frame.
    QTRY_VERIFY_WITH_TIMEOUT(FindKind(m_Peer->Frames(), 4, FindKind(m_Peer->Frames(), kind)) >= 0,
                             OrvaneTest::kWaitMs);
    const std::vector<PeerFrame> frames = m_Peer->Frames();
    QCOMPARE(OrvaneTest::CountKind(*m_Peer, kind), 1);
    const int at = FindKind(frames, kind);
    StationInfoMsg::BaseStationInfoRequest expected;
    expected.set_reserve_status(0);
    expected.add_base_station_info()->set_access_point(u8"站点2");
    expected.mutable_base_station_info(0)->set_id(42);
    // The payload must match, byte for byte, a request carrying only the row's mount point and id
    // 42 with reserve status 0.
    QVERIFY(frames[at].payload == expected.SerializeAsString());
    // The base page is asked for at once, before any other request.
    QVERIFY(at + 1 < static_cast<int>(frames.size()));
    // The frame right after the command is the page request, with nothing between them.
    QCOMPARE(frames[at + 1].kind, 4);
}

void StationPagesTest::listCommandsSendListsThenAPage_data()
{
    QTest::addColumn<QString>("slot");
    QTest::newRow("white list") << "SendAddToWhitelistSlot";
    QTest::newRow("black list") << "SendAddToBlacklistSlot";
}

void StationPagesTest::listCommandsSendListsThenAPage()
{
    QFETCH(QString, slot);
    m_Peer->SetPageFixture(4, std::vector<StationInfoMsg::BaseStationInfo>{Base(1, "JD01")});
    StartWindow();
    QTRY_COMPARE_WITH_TIMEOUT(Cell("BaseTableView", 0, 0), QString("JD01"), OrvaneTest::kWaitMs);
    SelectRow("BaseTableView", 0);
    m_Peer->ClearFrames();
    QVERIFY(QMetaObject::invokeMethod(m_Display, slot.toLatin1().constData()));
    // Kind 0 is the list message; the loop below walks to the last kind-0 frame, and the frame
    // right after it must be the base page request.
    QVERIFY(m_Peer->WaitForKind(0, OrvaneTest::kWaitMs));
    QTRY_VERIFY_WITH_TIMEOUT(FindKind(m_Peer->Frames(), 4, FindKind(m_Peer->Frames(), 0)) >= 0,
                             OrvaneTest::kWaitMs);
    const std::vector<PeerFrame> frames = m_Peer->Frames();
    int last = FindKind(frames, 0);
    while (FindKind(frames, 0, last + 1) >= 0)
        last = FindKind(frames, 0, last + 1);
    QVERIFY(last + 1 < static_cast<int>(frames.size()));
    QCOMPARE(frames[last + 1].kind, 4);
}

void StationPagesTest::selectionCheckBoxes()
{
    m_Peer->SetPageFixture(4, std::vector<StationInfoMsg::BaseStationInfo>{Base(1, "JD01"), Base(2, "JD02")});
    StartWindow();
    QTRY_COMPARE_WITH_TIMEOUT(Cell("BaseTableView", 1, 0), QString("JD02"), OrvaneTest::kWaitMs);
    QTableView* view = View("BaseTableView");
    MessageBoxRecorder boxes;
    // A sentinel: a refused check must leave the name as it was.
    std::string name = "unchanged";

    view->clearSelection();
    QVERIFY(!m_Display->GetSelectedBaseStationName(name));
    // Two rows through the selection model, past what the view lets a click select.
    view->selectionModel()->select(view->model()->index(0, 0),
                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
    view->selectionModel()->select(view->model()->index(1, 0),
                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
    QVERIFY(!m_Display->GetSelectedBaseStationName(name));
    QCOMPARE(name, std::string("unchanged"));
    // One box for the empty selection and one for the two rows; both have no title and no icon.
    QCOMPARE(boxes.Boxes().size(), 2);
    QCOMPARE(boxes.Boxes()[0].text, U("请选择一条记录!   "));
    QCOMPARE(boxes.Boxes()[1].text, U("您选择了多条记录， 请选择一条!   "));
    for (const MessageBoxRecorder::Box& box : boxes.Boxes()) {
        QCOMPARE(box.title, QString());
        QCOMPARE(box.icon, QMessageBox::NoIcon);
    }

    // A failed check sends no list message.
    view->clearSelection();
    m_Peer->ClearFrames();
    m_Display->SendAddToBlacklistSlot();
    // The blacklist slot with nothing selected shows a third box and, as the count below shows,
    // sends no kind-0 frame.
    QCOMPARE(boxes.Boxes().size(), 3);
    SelectRow("BaseTableView", 1);
    QVERIFY(m_Display->GetSelectedBaseStationName(name));
    QCOMPARE(name, std::string("JD02"));
    QCOMPARE(OrvaneTest::CountKind(*m_Peer, 0), 0);
}

void StationPagesTest::browseRoversOpensRoverTab()
{
    m_Peer->SetPageFixture(4, std::vector<StationInfoMsg::BaseStationInfo>{Base(1, "JD01")});
    StartWindow();
    QTRY_COMPARE_WITH_TIMEOUT(Cell("BaseTableView", 0, 0), QString("JD01"), OrvaneTest::kWaitMs);
    // Set beforehand so the browse can be seen resetting them: the user name emptied and the page
    // label back to 1.
    m_Window->findChild<QLineEdit*>("RoverUserNameEdit")->setText("someone");
    Label("RoverCurrentPageLabel")->setText("2");
    SelectRow("BaseTableView", 0);
    // With JD01 picked, the browse opens tab 1 and puts JD01 into the rover page's mount-point
    // filter.
    m_Display->ScanMoveStationByACName();
    // The mark is taken right after the browse; FindFrameAfter then takes only a rover page
    // request (kind 6) recorded after it.
    const int browsed = OrvaneTest::SessionMark();

    QCOMPARE(m_Window->findChild<QTabWidget*>("StationTabWidget")->currentIndex(), 1);
    QCOMPARE(m_Window->findChild<QLineEdit*>("RoverMountPointEdit")->text(), QString("JD01"));
    QCOMPARE(m_Window->findChild<QLineEdit*>("RoverUserNameEdit")->text(), QString());
    QCOMPARE(Label("RoverCurrentPageLabel")->text(), QString("1"));
    // The request comes with the next refresh, on this thread: wait without blocking it.
    // The first one sent after the browse: a refresh sent before it may reach the peer later.
    PeerFrame frame;
    QTRY_VERIFY_WITH_TIMEOUT(OrvaneTest::FindFrameAfter(*m_Peer, 6, browsed, &frame), OrvaneTest::kWaitMs);
    const auto request = Parse<StationInfoMsg::PageOfRoverStationInfoRequest>(frame);
    QCOMPARE(request.base_name(), std::string("JD01"));
    QCOMPARE(request.rover_name(), std::string());
    QCOMPARE(request.start_index(), 0);
}

void StationPagesTest::stopRoverReachesThePeer()
{
    m_Peer->SetPageFixture(6, std::vector<StationInfoMsg::RoverStationInfo>{Rover(7, "r1", "JD01")});
    StartWindow();
    QTRY_COMPARE_WITH_TIMEOUT(Cell("RoverTableView", 0, 0), QString("r1"), OrvaneTest::kWaitMs);
    m_Display->MoveStationBtnClickedSlot();  // a pick acts on the page shown
    SelectRow("RoverTableView", 0);
    m_Peer->ClearFrames();
    m_Display->SendStopRoverStationSlot();
    PeerFrame frame;
    QVERIFY(m_Peer->WaitForKind(9, OrvaneTest::kWaitMs, &frame));
    StationInfoMsg::RoverStationInfoRequest expected;
    expected.set_reserve_status(0);
    StationInfoMsg::RoverStationInfo* rover = expected.add_rover_station_info();
    rover->set_rover_station_name("r1");
    rover->set_access_point("JD01");
    rover->set_id(7);
    // The payload must be, byte for byte, a request with the rover's name, mount point and id 7
    // and reserve status 0.
    QVERIFY(frame.payload == expected.SerializeAsString());
}

void StationPagesTest::userQueryStartAndColumns()
{
    // 40 users make pages of 18, 18 and 4, so the page count label reads 3 and the third page has
    // 4 rows.
    m_Peer->SetPageFixture(15, Users(40));
    StartWindow();
    QTableView* view = View("UserTableView");

    // The first query (the filter as built) asks for page 1 and fills 18 rows.
    // The table holds 18 empty rows as built: the answer's texts show that it came.
    QueryUsers(0, QString());
    QTRY_VERIFY_WITH_TIMEOUT(HasUserQuery(0), OrvaneTest::kWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(Cell("UserTableView", 0, 1), QString("user1"), OrvaneTest::kWaitMs);
    QCOMPARE(Model("UserTableView")->rowCount(), 18);
    QCOMPARE(Label("UserPageCountLabel")->text(), QString("3"));
    // With type index 0, column 0 and column 9 are hidden, and the shown password column 2 holds
    // only asterisks.
    QVERIFY(view->isColumnHidden(0));
    QVERIFY(!view->isColumnHidden(2));
    QVERIFY(view->isColumnHidden(9));
    QCOMPARE(Cell("UserTableView", 0, 2), QString("******"));

    // Next twice: pages 2 and 3; the unchanged filter then asks for page 3 again.
    Button("UserNextBtn")->click();
    QTRY_VERIFY_WITH_TIMEOUT(HasUserQuery(18), OrvaneTest::kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(Button("UserNextBtn")->isEnabled(), OrvaneTest::kWaitMs);
    Button("UserNextBtn")->click();
    // The third page starts at 36 and holds 40 - 36 = 4 rows.
    QTRY_COMPARE_WITH_TIMEOUT(Model("UserTableView")->rowCount(), 4, OrvaneTest::kWaitMs);
    m_Peer->ClearFrames();
    // The same type and account again: the current page, 3, is asked for again, from 36.
    QueryUsers(0, QString());
    QTRY_VERIFY_WITH_TIMEOUT(HasUserQuery(36), OrvaneTest::kWaitMs);

    // A changed filter clears at once, goes back to page 1 and asks from 0.
    m_Peer->ClearFrames();
    // Type index 2 with the account "user": a changed filter, which resets the page and empties
    // the table before the answer comes.
    QueryUsers(2, QString("user"));
    QCOMPARE(Label("UserCurrentPageLabel")->text(), QString("1"));
    QCOMPARE(Model("UserTableView")->rowCount(), 0);
    // For this type column 0, the role, is shown and the password column 2 hidden.
    QVERIFY(!view->isColumnHidden(0));
    QVERIFY(view->isColumnHidden(2));
    PeerFrame frame;
    QVERIFY(m_Peer->WaitForKind(15, OrvaneTest::kWaitMs, &frame));
    const auto request = Parse<UserOpMsg::PageOfUserInfoRequest>(frame);
    QCOMPARE(request.start_index(), 0);
    // page_count is the page size, 18 rows.
    QCOMPARE(request.page_count(), 18);
    QCOMPARE(request.user_name(), std::string("user"));
    QCOMPARE(static_cast<int>(request.user_type()), static_cast<int>(UserOpMsg::USER_TYPE_ADMINISTRATOR));
    QTRY_COMPARE_WITH_TIMEOUT(Model("UserTableView")->rowCount(), 18, OrvaneTest::kWaitMs);
    // user1 is a super user and user2 a common one, as Users assigns them.
    QCOMPARE(Cell("UserTableView", 0, 0), U("超级用户"));
    QCOMPARE(Cell("UserTableView", 1, 0), U("普通用户"));
}

void StationPagesTest::userPageRowsAndSingleAnswers()
{
    m_Peer->SetPageFixture(15, Users(5));
    StartWindow();
    QueryUsers(0, QString());
    QTRY_COMPARE_WITH_TIMEOUT(Model("UserTableView")->rowCount(), 5, OrvaneTest::kWaitMs);
    // user2 has an empty expiry, which the table shows as its placeholder in column 10.
    QCOMPARE(Cell("UserTableView", 1, 10), U("未激活"));

    // A new session id with 18 entries leaves exactly 18 rows.
    m_Peer->SetPageFixture(15, Users(18, 100));
    QueryUsers(0, QString());
    QTRY_COMPARE_WITH_TIMEOUT(Model("UserTableView")->rowCount(), 18, OrvaneTest::kWaitMs);
    QCOMPARE(Cell("UserTableView", 0, 1), QString("user100"));
    QCOMPARE(Cell("UserTableView", 17, 1), QString("user117"));

    // From now on the page answers fail, so only the single answers change the table.
    UserOpMsg::PageOfUserInfoResponse failed;
    failed.set_ack_status(41);
    m_Peer->SetAnswer(15, failed);

    // Answer 1012: an id in the table is updated in place, a new one appended, centred.
    UserOpMsg::UserOpResponse single;
    single.set_ack_status(20);
    // Id 105 is in row 5, as ids 100 to 117 fill rows 0 to 17; its company, column 8, changes.
    UserOpMsg::UserInfo changed = Users(1, 105)[0];
    changed.set_company("changed");
    *single.add_user_info() = changed;
    *single.add_user_info() = Users(1, 500)[0];
    const QStandardItem* before = Model("UserTableView")->item(5, 8);
    QVERIFY(m_Peer->PushFrame(1012, 77, single));
    QTRY_COMPARE_WITH_TIMEOUT(Model("UserTableView")->rowCount(), 19, OrvaneTest::kWaitMs);
    QCOMPARE(Cell("UserTableView", 5, 8), QString("changed"));
    // The same item pointer: row 5 was updated in place, not replaced.
    QCOMPARE(Model("UserTableView")->item(5, 8), before);
    QCOMPARE(Cell("UserTableView", 18, 1), QString("user500"));
    QCOMPARE(Model("UserTableView")->item(18, 1)->textAlignment(), Qt::Alignment(Qt::AlignCenter));

    // Answer 1014 names an id: its row goes; an unknown id removes nothing.
    UserOpMsg::UserOpResponse deleted;
    deleted.set_ack_status(20);
    deleted.add_user_info()->set_id(105);
    // Id 9999 is in no row and removes nothing, so 19 - 1 = 18 rows remain.
    deleted.add_user_info()->set_id(9999);
    QVERIFY(m_Peer->PushFrame(1014, 78, deleted));
    QTRY_COMPARE_WITH_TIMEOUT(Model("UserTableView")->rowCount(), 18, OrvaneTest::kWaitMs);
    // The rows below the removed one move up: row 5 now holds user106.
    QCOMPARE(Cell("UserTableView", 5, 1), QString("user106"));
    int row = -1;
    QVERIFY(m_Display->FindRowByColumnValue(Model("UserTableView"), 9, 105, &row));
    QCOMPARE(row, 18);
}

void StationPagesTest::userHandOverKeepsRolePasswordAndExpiry()
{
    m_Peer->SetPageFixture(15, Users(3));
    StartWindow();
    MessageBoxRecorder boxes;
    UserOpMsg::UserInfo info;
    // With no user selected the info is refused, and a single prompt box with a title is shown.
    QVERIFY(!m_Display->GetModifyUserInfo(&info));
    QCOMPARE(boxes.Boxes().size(), 1);
    QCOMPARE(boxes.Boxes()[0].title, U("提示"));
    QCOMPARE(boxes.Boxes()[0].text, U("请选择要修改的用户！！！"));

    // Type index 2, so the user type handed on is USER_TYPE_ADMINISTRATOR.
    QueryUsers(2, QString());
    QTRY_COMPARE_WITH_TIMEOUT(Model("UserTableView")->rowCount(), 3, OrvaneTest::kWaitMs);

    // Row 0: a super user, filled in Chinese; the interface then switches.
    RoleTranslator english;
    // While this translator is installed, the super-user role text translates to "Super User"; the
    // info read now must still carry USER_ROLE_SUPER, and the cell filled before keeps its Chinese
    // text.
    QVERIFY(QCoreApplication::installTranslator(&english));
    SelectRow("UserTableView", 0);
    QVERIFY(m_Display->GetModifyUserInfo(&info));
    QCoreApplication::removeTranslator(&english);
    QCOMPARE(Cell("UserTableView", 0, 0), U("超级用户"));
    QCOMPARE(static_cast<int>(info.user_role()), static_cast<int>(UserOpMsg::USER_ROLE_SUPER));
    QCOMPARE(info.id(), 1u);
    QCOMPARE(info.user_name(), std::string("user1"));
    QCOMPARE(info.expiredate_time(), std::string("2030/1/1 00:00:00"));
    QCOMPARE(info.register_time(), std::string("2024/03/05 14:07:09"));
    QCOMPARE(static_cast<int>(info.user_type()), static_cast<int>(UserOpMsg::USER_TYPE_ADMINISTRATOR));
    // Compared with QVERIFY2 so a failure prints no password; the cell shows only asterisks, so
    // the password handed on does not come from the cell.
    QVERIFY2(info.user_password() == "pw1", "the password handed on is not the account's (not printed)");

    // Row 1: not activated and common; the cell shows the placeholder, the dialog gets nothing.
    info.Clear();
    SelectRow("UserTableView", 1);
    QVERIFY(m_Display->GetModifyUserInfo(&info));
    QCOMPARE(Cell("UserTableView", 1, 10), U("未激活"));
    // The expiry handed on is empty, though the cell shows the placeholder text.
    QCOMPARE(info.expiredate_time(), std::string());
    QCOMPARE(static_cast<int>(info.user_role()), static_cast<int>(UserOpMsg::USER_ROLE_COMMON));
    QCOMPARE(Cell("UserTableView", 1, 2), QString("******"));
    QVERIFY2(info.user_password() == "pw2", "the password handed on is not the account's (not printed)");
    // Still one box: the selected rows raised no further prompt.
    QCOMPARE(boxes.Boxes().size(), 1);
}

void StationPagesTest::userDeleteTakesTypeFromSelector()
{
    m_Peer->SetPageFixture(15, Users(2));
    StartWindow();
    UserOpMsg::UserOpRequest request;
    // Nothing selected yet: the request is refused.
    QVERIFY(!m_Display->GetDeleteUserInfo(&request));
    QueryUsers(0, QString());
    QTRY_COMPARE_WITH_TIMEOUT(Model("UserTableView")->rowCount(), 2, OrvaneTest::kWaitMs);
    SelectRow("UserTableView", 1);
    // The combo is changed after the query: the deletion takes its type from the combo at the time
    // of the delete (index 1, rover-station users), not from the query.
    m_Window->findChild<QComboBox*>("UserTypeCombo")->setCurrentIndex(1);
    QVERIFY(m_Display->GetDeleteUserInfo(&request));
    QCOMPARE(request.user_info_size(), 1);
    UserOpMsg::UserInfo expected;
    expected.set_user_type(UserOpMsg::USER_TYPE_ROVER_STATION);
    expected.set_id(2);
    expected.set_user_name("user2");
    // Only type, id and name are set; the serialized forms must be equal, so no other field may be
    // filled.
    QVERIFY(request.user_info(0).SerializeAsString() == expected.SerializeAsString());
}

void StationPagesTest::detailPanelsEmptiedAndLetGo_data()
{
    QTest::addColumn<QString>("event");
    // The picked stations' id: 4294967295 reads -1 in the ID cell (%d), an id like any
    // other and not the empty panel's "no station".
    QTest::addColumn<bool>("largestId");
    QTest::newRow("a logout, then a login") << "logout" << false;
    QTest::newRow("a login") << "login" << false;
    QTest::newRow("the watchdog's relogin") << "relogin" << false;
    QTest::newRow("the selected base station went offline by itself") << "offline JD02" << false;
    QTest::newRow("another base station went offline by itself") << "offline JD01" << false;
    QTest::newRow("the selected stations of id 4294967295, their base gone offline by itself")
        << "offline JD02" << true;
}

void StationPagesTest::detailPanelsEmptiedAndLetGo()
{
    QFETCH(QString, event);
    QFETCH(bool, largestId);
    // With largestId the second base and rover get id -1, which the uint32_t cast makes
    // 4294967295.
    std::vector<StationInfoMsg::BaseStationInfo> bases = {Base(1, "JD01"), Base(largestId ? -1 : 2, "JD02")};
    std::vector<StationInfoMsg::RoverStationInfo> rovers = {Rover(5, "r1", "JD01"),
                                                            Rover(largestId ? -1 : 6, "r2", "JD02")};
    // Sets the second station's port and its rover's at port + 1000 (2101 gives 3101), then hands
    // both fixtures to the peer, which answers every later refresh with them.
    auto serve = [&](int port) {
        bases[1].set_port(port);
        rovers[1].set_port(port + 1000);
        m_Peer->SetPageFixture(4, bases);
        m_Peer->SetPageFixture(6, rovers);
    };
    serve(2101);
    PrepareEvent(event);
    StartAndPickSecondRows();
    // StartAndPickSecondRows can fail in a QVERIFY that ended only the helper; stop here rather
    // than go on with nothing picked.
    if (QTest::currentTestFailed())
        return;

    // Every refresh comes under a new session id: the panels follow their stations.
    serve(2102);
    // Base panel row 8 and rover panel row 10 hold the ports: 2102 and 3102.
    QTRY_COMPARE_WITH_TIMEOUT(Cell("BaseDetailTable", 8, 1), QString("2102"), OrvaneTest::kWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(Cell("RoverDetailTable", 10, 1), QString("3102"), OrvaneTest::kWaitMs);
    QCOMPARE(Cell("BaseDetailTable", 0, 1), QString("JD02"));
    QCOMPARE(Cell("RoverDetailTable", 0, 1), QString("JD02"));

    MessageBoxRecorder boxes;
    FireEvent(event, bases);
    if (QTest::currentTestFailed())
        return;
    // No row is left highlighted beside its empty panel.
    QCOMPARE(Values("BaseDetailTable"), QStringList(QVector<QString>(9).toList()));
    // The rover panel has 15 rows, the base panel 9; all their values must be empty.
    QCOMPARE(Values("RoverDetailTable"), QStringList(QVector<QString>(15).toList()));
    QCOMPARE(View("BaseTableView")->selectionModel()->selectedIndexes().size(), 0);
    QCOMPARE(View("RoverTableView")->selectionModel()->selectedIndexes().size(), 0);
    if (event == "logout")
        LogInAgain();

    // The stations are on the page again, with new values: the panels stay empty.
    serve(2103);
    // Base table column 13 and rover table column 18 hold the ports; 2103 and 3103 there show that
    // the refresh reached the tables.
    QTRY_COMPARE_WITH_TIMEOUT(Cell("BaseTableView", 1, 13), QString("2103"), OrvaneTest::kWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(Cell("RoverTableView", 1, 18), QString("3103"), OrvaneTest::kWaitMs);
    QCOMPARE(Values("BaseDetailTable"), QStringList(QVector<QString>(9).toList()));
    QCOMPARE(Values("RoverDetailTable"), QStringList(QVector<QString>(15).toList()));
    QCOMPARE(View("BaseTableView")->selectionModel()->selectedIndexes().size(), 0);
    QCOMPARE(View("RoverTableView")->selectionModel()->selectedIndexes().size(), 0);

    // A new pick fills a panel again.
    Click("RoverTableView", 1);
    // Rover page first, as StartAndPickSecondRows left it shown; the base page is then brought up
    // for the base click.
    QCOMPARE(Cell("RoverDetailTable", 10, 1), QString("3103"));
    m_Display->BaseStationBtnClickedSlot();
    Click("BaseTableView", 1);
    QCOMPARE(Cell("BaseDetailTable", 8, 1), QString("2103"));
}

void StationPagesTest::stopAndRemoveSendNothingAfterAnEvent_data()
{
    QTest::addColumn<QString>("event");
    QTest::newRow("a base station went offline by itself (notice 2000)") << "offline JD02";
    QTest::newRow("a login") << "login";
    QTest::newRow("the watchdog's relogin") << "relogin";
    QTest::newRow("a logout, then a login") << "logout";
}

// A station picked on each page, then an event that empties the panels: no row shows
// picked, and none of the stop and remove actions sends anything, whatever the current
// index held. A new pick then sends again.
void StationPagesTest::stopAndRemoveSendNothingAfterAnEvent()
{
    QFETCH(QString, event);
    const std::vector<StationInfoMsg::BaseStationInfo> bases = {Base(1, "JD01"), Base(2, "JD02")};
    m_Peer->SetPageFixture(4, bases);
    // Two stations on each page, so the second rows are JD02 and r2.
    m_Peer->SetPageFixture(6, std::vector<StationInfoMsg::RoverStationInfo>{Rover(5, "r1", "JD01"),
                                                                           Rover(6, "r2", "JD02")});
    PrepareEvent(event);
    StartAndPickSecondRows();
    if (QTest::currentTestFailed())
        return;

    MessageBoxRecorder boxes;
    FireEvent(event, bases);
    if (QTest::currentTestFailed())
        return;
    // Both tables must have neither a selection nor a valid current index after the event.
    for (const char* table : {"BaseTableView", "RoverTableView"}) {
        QVERIFY2(!View(table)->selectionModel()->hasSelection(), table);
        QVERIFY2(!View(table)->currentIndex().isValid(), table);
    }
    if (event == "logout")
        LogInAgain();
    // The stations are back in the rows that were picked.
    QTRY_COMPARE_WITH_TIMEOUT(Cell("BaseTableView", 1, 0), QString("JD02"), OrvaneTest::kWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(Cell("RoverTableView", 1, 0), QString("r2"), OrvaneTest::kWaitMs);

    auto* menu = m_Window->findChild<MenuToolBarWidget*>();
    // Searches every QAction under the tool-bar widget, its menus included, by exact text; null
    // when none matches.
    auto menuEntry = [menu](const char* text) -> QAction* {
        for (QAction* action : menu->findChildren<QAction*>()) {
            if (action->text() == U(text))
                return action;
        }
        return nullptr;
    };
    struct Action
    {
        const char* name;
        QAction* action;  // or the tool bar's button
        QToolButton* button;
    };
    // The two tool-bar buttons, the two station-menu entries and the three context-menu entries,
    // each tried with nothing picked.
    const Action actions[] = {
        {"tool bar: stop base", nullptr, menu->findChild<QToolButton*>("StopBaseStationBtn")},
        {"tool bar: stop rover", nullptr, menu->findChild<QToolButton*>("StopMoveStationBtn")},
        {"station menu: stop base", menuEntry("停止基站"), nullptr},
        {"station menu: stop rover", menuEntry("停止移动站"), nullptr},
        {"base context menu: stop", MenuEntry(View("BaseTableView"), "停止基站"), nullptr},
        {"base context menu: remove", MenuEntry(View("BaseTableView"), "删除基站"), nullptr},
        {"rover context menu: stop", MenuEntry(View("RoverTableView"), "停止移动站"), nullptr},
    };
    QStringList sent;
    for (const Action& entry : actions) {
        // An action that is off would send nothing anyway: each must be live.
        QVERIFY2(entry.action ? entry.action->isEnabled() : entry.button && entry.button->isEnabled(), entry.name);
        m_Peer->ClearFrames();
        if (entry.action)
            entry.action->trigger();
        else
            entry.button->click();
        // After the fence the peer holds whatever the action sent, so an empty Sent means nothing
        // was sent.
        Fence();
        for (int kind : {7, 8, 9}) {
            if (!Sent(kind).isEmpty())
                sent << QString("%1 sent kind %2 for %3").arg(entry.name).arg(kind).arg(Sent(kind).join(", "));
        }
    }
    // Every action that sent something is listed in the one failure message.
    QVERIFY2(sent.isEmpty(), qPrintable(sent.join("; ")));

    // A new pick: the tool bar's stops reach the stations picked, each on its page.
    m_Peer->ClearFrames();
    Click("RoverTableView", 1);
    // The rover stop is pressed while the rover page is shown, before the base page is brought up
    // for the base pick.
    actions[1].button->click();
    m_Display->BaseStationBtnClickedSlot();
    Click("BaseTableView", 1);
    actions[0].button->click();
    Fence();
    QCOMPARE(Sent(7), QStringList{"JD02"});
    QCOMPARE(Sent(9), QStringList{"r2"});
}

void StationPagesTest::stopActsOnTheStationStillPicked_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("step");
    QTest::addColumn<QString>("sent");  // the station the stop reaches, empty: none
    for (const char* page : {"base", "rover"}) {
        const QByteArray name(page);
        // Row 0 is picked, then the filter "PD" puts the second station into row 0: the stop must
        // send nothing.
        QTest::newRow(name + ": a filter puts another station in the picked row") << page << "filter" << "";
        QTest::newRow(name + ": a Ctrl click takes the highlight off") << page << "ctrl click" << "";
        QTest::newRow(name + ": refreshes keep the picked station in its row") << page << "refresh"
                                                                               << (name == "base" ? "SHPD02" : "r2");
        QTest::newRow(name + ": a right press picks a row the panel does not show, then a refresh")
            << page << "right press" << (name == "base" ? "SHPD02" : "r2");
    }
}

// A pick, a step that may move it, then the stop of the tool bar (the context menu's
// after a right press, as the operator reaches it).
void StationPagesTest::stopActsOnTheStationStillPicked()
{
    QFETCH(QString, page);
    QFETCH(QString, step);
    QFETCH(QString, sent);
    const StationPage& on = page == "base" ? kBasePage : kRoverPage;
    std::vector<StationInfoMsg::BaseStationInfo> bases = {Base(1, "SHJD01"), Base(2, "SHPD02")};
    std::vector<StationInfoMsg::RoverStationInfo> rovers = {Rover(5, "r1", "SHJD01"), Rover(6, "r2", "SHPD02")};
    const QStringList names = page == "base" ? QStringList{"SHJD01", "SHPD02"} : QStringList{"r1", "r2"};
    auto serve = [&](int port) {
        for (auto& base : bases)
            base.set_port(port);
        for (auto& rover : rovers)
            rover.set_port(port);
        m_Peer->SetPageFixture(4, bases);
        m_Peer->SetPageFixture(6, rovers);
    };
    serve(2101);
    // With this filter, "PD" in the search field keeps only SHPD02 and the rover on it.
    FilterByMountPoint(*m_Peer);
    StartWindow();
    // Base table column 13 and rover table column 18 hold the ports.
    const int portColumn = page == "base" ? 13 : 18;
    // serve with a new port, then wait until row 1's port cell shows it, so the refresh has
    // reached the table.
    auto refreshed = [&](int port) {
        serve(port);
        QTRY_COMPARE_WITH_TIMEOUT(Cell(on.table, 1, portColumn), QString::number(port), OrvaneTest::kWaitMs);
    };
    QTRY_COMPARE_WITH_TIMEOUT(Cell(on.table, 1, 0), names[1], OrvaneTest::kWaitMs);
    ShowPage(on);
    auto* stop = m_Window->findChild<MenuToolBarWidget*>()->findChild<QToolButton*>(on.toolBarStop);
    QAction* contextStop = MenuEntry(View(on.table), on.contextStop);

    if (step == "filter") {
        Click(on.table, 0);
        m_Window->findChild<QLineEdit*>(on.searchEdit)->setText("PD");
        Button(on.queryButton)->click();
        // Row 0 now holds names[1], while the pick was made on names[0].
        QTRY_COMPARE_WITH_TIMEOUT(Cell(on.table, 0, 0), names[1], OrvaneTest::kWaitMs);
    } else if (step == "ctrl click") {
        Click(on.table, 0);
        Click(on.table, 0, Qt::LeftButton, Qt::ControlModifier);
        QVERIFY(!View(on.table)->selectionModel()->hasSelection());
    } else if (step == "refresh") {
        Click(on.table, 1);
        refreshed(2102);
        refreshed(2103);
    } else {
        Click(on.table, 0);
        // A right press on row 1 after row 0 was clicked; the refresh below comes before the
        // context stop is triggered.
        Click(on.table, 1, Qt::RightButton);
        refreshed(2102);
    }
    m_Peer->ClearFrames();
    if (step == "right press") {
        QVERIFY(contextStop->isEnabled());
        contextStop->trigger();
    } else {
        stop->click();
    }
    Fence();
    // An empty expected station means no stop request at all.
    QCOMPARE(Sent(on.stopKind), sent.isEmpty() ? QStringList() : QStringList{sent});
    if (!sent.isEmpty())
        return;

    // A new pick of the row, then stop: sent.
    Click(on.table, 0);
    stop->click();
    Fence();
    QCOMPARE(Sent(on.stopKind), QStringList{step == "filter" ? names[1] : names[0]});
}

QString StationPagesTest::RowStation(const StationPage& page, int row) const
{
    // The -1 Highlighted gives for no row reads as an empty station.
    if (row < 0)
        return QString();
    if (&page == &kBasePage)
        return Cell(page.table, row, 0);
    // A rover reads as "name@mount point", e.g. "r2@JD02", from columns 0 and 1.
    return Cell(page.table, row, 0) + "@" + Cell(page.table, row, 1);
}

QString StationPagesTest::PanelStation(const StationPage& page) const
{
    if (&page == &kBasePage)
        return Cell("BaseDetailTable", 0, 1);
    const QString mountPoint = Cell("RoverDetailTable", 0, 1);
    // An empty mount point in row 0 means an empty panel; otherwise row 9, the IP row, carries the
    // name in the tests that set the IP to it.
    return mountPoint.isEmpty() ? QString() : Cell("RoverDetailTable", 9, 1) + "@" + mountPoint;
}

void StationPagesTest::pickInASecondPartKeptAcrossRefreshes_data()
{
    QTest::addColumn<QString>("page");
    QTest::newRow("base") << "base";
    QTest::newRow("rover") << "rover";
}

// Each page comes as two answers under one session id, rows 0-1, then 2-3. A station
// picked in the second part stays picked, highlighted and in the panel across refreshes,
// and the tool bar's stop sends it.
void StationPagesTest::pickInASecondPartKeptAcrossRefreshes()
{
    QFETCH(QString, page);
    const StationPage& on = page == "base" ? kBasePage : kRoverPage;
    std::vector<StationInfoMsg::BaseStationInfo> bases = {Base(1, "JD01"), Base(2, "JD02"), Base(3, "JD03"),
                                                          Base(4, "JD04")};
    std::vector<StationInfoMsg::RoverStationInfo> rovers = {Rover(1, "r1", "JD01"), Rover(2, "r2", "JD01"),
                                                            Rover(3, "r3", "JD01"), Rover(4, "r4", "JD01")};
    // Only the fourth station, the one picked at index 3, changes its port between refreshes.
    auto serve = [&](int port) {
        bases[3].set_port(port);
        rovers[3].set_port(port);
        m_Peer->SetPageFixture(4, bases);
        m_Peer->SetPageFixture(6, rovers);
    };
    serve(2101);
    // The peer answers each page in two parts: rows 0 and 1 first, then rows 2 and 3.
    m_Peer->SetPageFirstPart(4, 2);
    m_Peer->SetPageFirstPart(6, 2);
    StartWindow();
    ShowPage(on);
    const QString picked = &on == &kBasePage ? "JD04" : "r4";
    QTRY_COMPARE_WITH_TIMEOUT(Cell(on.table, 3, 0), picked, OrvaneTest::kWaitMs);
    Click(on.table, 3);
    // The port row is 8 on the base panel and 10 on the rover panel.
    const int portRow = &on == &kBasePage ? 8 : 10;
    const char* const panel = &on == &kBasePage ? "BaseDetailTable" : "RoverDetailTable";
    QCOMPARE(Cell(panel, portRow, 1), QString("2101"));

    // Two refreshes with new values: the panel follows them. Checked at one moment, as
    // the next page's first part hides the second part's rows until its second part.
    for (int port : {2102, 2103}) {
        serve(port);
        // Port and highlight are checked together, as both hold only once the second part has
        // arrived.
        QTRY_VERIFY_WITH_TIMEOUT(Cell(panel, portRow, 1) == QString::number(port) && Highlighted(on) == 3,
                                 OrvaneTest::kWaitMs);
    }
    m_Peer->ClearFrames();
    ToolBarStop(on)->click();
    Fence();
    QCOMPARE(Sent(on.stopKind), QStringList{picked});
}

void StationPagesTest::pickOfOneIdFollowsItsStation_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QStringList>("stations");  // base: mount points; rover: name@mount point
    QTest::newRow("base: two stations of id 0") << "base" << QStringList{"PEER04", "PEER07"};
    QTest::newRow("rover: two rovers of id 0") << "rover" << QStringList{"PEER04@JD01", "PEER07@JD01"};
    QTest::newRow("rover: one name and id 0 on two mount points") << "rover" << QStringList{"r0@JD01", "r0@JD02"};
}

// Two stations share id 0 and swap rows between refreshes. The first one is picked: the
// pick moves with it or goes; the panel shows what is highlighted, and the stop sends that,
// never the other station.
void StationPagesTest::pickOfOneIdFollowsItsStation()
{
    QFETCH(QString, page);
    QFETCH(QStringList, stations);
    const StationPage& on = page == "base" ? kBasePage : kRoverPage;
    auto serve = [&](const QStringList& order) {
        std::vector<StationInfoMsg::BaseStationInfo> bases;
        std::vector<StationInfoMsg::RoverStationInfo> rovers;
        for (const QString& station : order) {
            // "PEER04" gives name PEER04 and an empty mount point; "r0@JD01" gives r0 and JD01.
            // The base fixture uses only the name, as its mount point.
            const QByteArray name = station.section('@', 0, 0).toUtf8();
            const QByteArray mountPoint = station.section('@', 1).toUtf8();
            // Every station has id 0, so the id cannot tell them apart.
            bases.push_back(Base(0, name.constData()));
            rovers.push_back(Rover(0, name.constData(), mountPoint.constData()));
            // The rover panel has no name row: its IP row shows the name.
            rovers.back().set_ip(name.constData());
        }
        m_Peer->SetPageFixture(4, bases);
        m_Peer->SetPageFixture(6, rovers);
    };
    serve(stations);
    StartWindow();
    ShowPage(on);
    QTRY_COMPARE_WITH_TIMEOUT(RowStation(on, 1), stations[1], OrvaneTest::kWaitMs);
    Click(on.table, 0);
    QCOMPARE(PanelStation(on), stations[0]);

    // The two stations swap rows.
    serve({stations[1], stations[0]});
    QTRY_COMPARE_WITH_TIMEOUT(RowStation(on, 0), stations[1], OrvaneTest::kWaitMs);
    const QString highlighted = RowStation(on, Highlighted(on));
    // The highlight either went (empty) or followed stations[0] to its new row; it must never be
    // on stations[1].
    QVERIFY2(highlighted.isEmpty() || highlighted == stations[0], qPrintable(highlighted));
    QCOMPARE(PanelStation(on), highlighted);
    m_Peer->ClearFrames();
    ToolBarStop(on)->click();
    Fence();
    // Sent names a station by its name part only; for the rover the request's mount point is
    // checked too, which tells "r0@JD01" from "r0@JD02".
    const QString name = highlighted.section('@', 0, 0);
    QCOMPARE(Sent(on.stopKind), name.isEmpty() ? QStringList() : QStringList{name});
    if (&on == &kRoverPage && !name.isEmpty()) {
        const auto request = Parse<StationInfoMsg::RoverStationInfoRequest>(OrvaneTest::FramesOfKind(*m_Peer, 9)[0]);
        QCOMPARE(QString::fromStdString(request.rover_station_info(0).access_point()), highlighted.section('@', 1));
    }
}

void StationPagesTest::panelFollowsThePickHoweverMade_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("move");
    for (const char* page : {"base", "rover"}) {
        const QByteArray name(page);
        QTest::newRow(name + ": the down arrow") << page << "down arrow";
        QTest::newRow(name + ": typing a name") << page << "typing";
        QTest::newRow(name + ": a drag") << page << "drag";
        QTest::newRow(name + ": a right press") << page << "right press";
    }
}

// The first row is clicked, then the highlight moves to another row in one of the ways the
// table offers: the panel shows the station highlighted, and the stop sends that station.
void StationPagesTest::panelFollowsThePickHoweverMade()
{
    QFETCH(QString, page);
    QFETCH(QString, move);
    const StationPage& on = page == "base" ? kBasePage : kRoverPage;
    // Names of distinct first letters: typed a key at a time, the search finds the same row
    // from the first key on, however long the machine takes between two keys.
    m_Peer->SetPageFixture(4, std::vector<StationInfoMsg::BaseStationInfo>{Base(1, "JD01"), Base(2, "SH02"),
                                                                          Base(3, "PD03")});
    std::vector<StationInfoMsg::RoverStationInfo> rovers = {Rover(1, "ar1", "JD01"), Rover(2, "br2", "SH02"),
                                                            Rover(3, "cr3", "PD03")};
    // The IP set to the name lets PanelStation read the rover's name from the panel.
    for (StationInfoMsg::RoverStationInfo& rover : rovers)
        rover.set_ip(rover.rover_station_name());
    m_Peer->SetPageFixture(6, rovers);
    StartWindow();
    ShowPage(on);
    const QStringList names =
        &on == &kBasePage ? QStringList{"JD01", "SH02", "PD03"} : QStringList{"ar1", "br2", "cr3"};
    QTRY_COMPARE_WITH_TIMEOUT(Cell(on.table, 2, 0), names[2], OrvaneTest::kWaitMs);
    Click(on.table, 0);
    QCOMPARE(PanelStation(on), RowStation(on, 0));

    QTableView* view = View(on.table);
    // The centre of a row's first cell, used for the presses, the drag and the release.
    auto centre = [view](int row) { return view->visualRect(view->model()->index(row, 0)).center(); };
    int expected = 2;
    if (move == "down arrow") {
        // Down from row 0 moves to row 1; every other move ends on row 2.
        QTest::keyClick(view, Qt::Key_Down);
        expected = 1;
    } else if (move == "typing") {
        QTest::keyClicks(view, names[2]);
    } else if (move == "drag") {
        QTest::mousePress(view->viewport(), Qt::LeftButton, Qt::NoModifier, centre(1));
        // The move is sent by hand so it carries the held left button, dragging the selection from
        // row 1 to row 2.
        QMouseEvent drag(QEvent::MouseMove, centre(2), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &drag);
        QTest::mouseRelease(view->viewport(), Qt::LeftButton, Qt::NoModifier, centre(2));
    } else {
        // A right press and release on row 2 after row 0 was picked.
        QTest::mousePress(view->viewport(), Qt::RightButton, Qt::NoModifier, centre(2));
        QTest::mouseRelease(view->viewport(), Qt::RightButton, Qt::NoModifier, centre(2));
    }
    QCOMPARE(Highlighted(on), expected);
    QCOMPARE(PanelStation(on), RowStation(on, expected));
    m_Peer->ClearFrames();
    ToolBarStop(on)->click();
    Fence();
    // The stop sends the highlighted station, names[1] or names[2].
    QCOMPARE(Sent(on.stopKind), QStringList{names[expected]});
}

void StationPagesTest::stopSendsNothingForAPickNotShown_data()
{
    QTest::addColumn<QString>("page");   // where the station is picked
    QTest::addColumn<QString>("shown");  // what is shown then
    for (const char* page : {"base", "rover"}) {
        const QByteArray name(page);
        QTest::newRow(name + " picked, the map page shown") << page << "map";
        QTest::newRow(name + " picked, the other tab shown") << page << "other tab";
    }
}

// A station picked, then another page shown: the tool bar's and the station menu's stop
// send nothing. Back on its page, the pick is still there and the stop sends it.
void StationPagesTest::stopSendsNothingForAPickNotShown()
{
    QFETCH(QString, page);
    QFETCH(QString, shown);
    const StationPage& on = page == "base" ? kBasePage : kRoverPage;
    m_Peer->SetPageFixture(4, std::vector<StationInfoMsg::BaseStationInfo>{Base(1, "JD01")});
    m_Peer->SetPageFixture(6, std::vector<StationInfoMsg::RoverStationInfo>{Rover(1, "r1", "JD01")});
    StartWindow();
    ShowPage(on);
    const QString name = &on == &kBasePage ? "JD01" : "r1";
    QTRY_COMPARE_WITH_TIMEOUT(Cell(on.table, 0, 0), name, OrvaneTest::kWaitMs);
    Click(on.table, 0);

    if (shown == "map")
        m_Display->MapMenuTriggeredSlot(KYV_MAP_TYPE_SITE);  // the painted map: no web page to load
    else
        ShowPage(&on == &kBasePage ? kRoverPage : kBasePage);
    // The picked table must be hidden now, whichever page replaced it.
    QVERIFY(!View(on.table)->isVisible());
    QAction* menuStop = nullptr;
    // The station menu's stop entry, found under the tool-bar widget by the same text as the
    // context entry; the last match is kept.
    for (QAction* action : m_Window->findChild<MenuToolBarWidget*>()->findChildren<QAction*>()) {
        if (action->text() == U(on.contextStop))
            menuStop = action;
    }
    // Both stops are enabled, so any silence below comes from the pick not being shown and not
    // from a disabled action.
    QVERIFY(menuStop && menuStop->isEnabled() && ToolBarStop(on)->isEnabled());
    m_Peer->ClearFrames();
    ToolBarStop(on)->click();
    menuStop->trigger();
    if (&on == &kBasePage)
        m_Display->SendRemoveBaseStationSlot();  // no entry outside the table's menu, but none acts either
    Fence();
    // Neither the page's stop kind nor a remove (kind 8) reached the peer.
    QCOMPARE(Sent(on.stopKind), QStringList());
    QCOMPARE(Sent(8), QStringList());

    ShowPage(on);
    // Back on its page, row 0 is still the one highlighted.
    QCOMPARE(Highlighted(on), 0);
    ToolBarStop(on)->click();
    Fence();
    QCOMPARE(Sent(on.stopKind), QStringList{name});
}

void StationPagesTest::userDeleteAsksBeforeSending_data()
{
    QTest::addColumn<int>("answer");  // ModalDialogAnswerer::Answer
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("sent");
    // The Yes button sends one deletion; the No button and Escape send none.
    QTest::newRow("是 sends one deletion") << int(ModalDialogAnswerer::Answer::Button) << "m_DelUserYesBtn" << 1;
    QTest::newRow("否 sends none") << int(ModalDialogAnswerer::Answer::Button) << "m_DelUserNoBtn" << 0;
    QTest::newRow("Escape sends none") << int(ModalDialogAnswerer::Answer::Escape) << "" << 0;
}

void StationPagesTest::userDeleteAsksBeforeSending()
{
    QFETCH(int, answer);
    QFETCH(QString, button);
    QFETCH(int, sent);
    m_Peer->SetPageFixture(15, Users(3));
    StartWindow();
    m_Display->QueryActionTriggredSlot();
    // Type index 1 lists rover-station users, the type the deletion must then carry.
    QueryUsers(1, QString());
    QTRY_COMPARE_WITH_TIMEOUT(Model("UserTableView")->rowCount(), 3, OrvaneTest::kWaitMs);
    Click("UserTableView", 1);
    QAction* remove = MenuEntry(View("UserTableView"), "删除");
    QVERIFY(remove && remove->isEnabled());
    m_Peer->ClearFrames();
    {
        // The answerer replies to the modal dialog the trigger opens; its scope ends before the
        // query below is sent.
        ModalDialogAnswerer answerer(static_cast<ModalDialogAnswerer::Answer>(answer), button);
        remove->trigger();
        // Exactly one dialog came up, with the delete-user title.
        QCOMPARE(answerer.Titles(), QStringList({U("删除用户")}));
    }
    // A page query behind it: once the peer has that, it has whatever the deletion sent.
    Button("UserQueryBtn")->click();
    QVERIFY(m_Peer->WaitForKind(15, OrvaneTest::kWaitMs));
    // Kind 14 frames are the deletion requests.
    const std::vector<PeerFrame> deletions = OrvaneTest::FramesOfKind(*m_Peer, 14);
    QCOMPARE(static_cast<int>(deletions.size()), sent);
    if (sent) {
        UserOpMsg::UserOpRequest expected;
        UserOpMsg::UserInfo* user = expected.add_user_info();
        user->set_user_type(UserOpMsg::USER_TYPE_ROVER_STATION);
        user->set_id(2);
        user->set_user_name("user2");
        // The deletion names user2, row 1, with the combo's rover-station type and nothing else
        // set.
        QVERIFY(deletions[0].payload == expected.SerializeAsString());
    }
}

QTEST_MAIN(StationPagesTest)
#include "StationPagesTest.moc"
