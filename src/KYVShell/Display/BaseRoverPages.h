#pragma once

// The base-station and rover pages, the two tabs of the data-service page: the tab widget,
// their paged tables and search bars, the two detail panels, the context menus, the query
// filters, the names of stations that came online, the fills and the requests built from
// the station the operator picked. The display widget builds them step by step, in its own
// order, and re-texts them the same way; the map is the widget's: a fill hands back the
// stations it should draw. The pages hold no signal of their own.

#include <memory>
#include <string>

#include <QString>
#include <QVector>

#include "OnlineNameQueue.h"
#include "StationInfoMsg.pb.h"

class DetailPanel;
class PagedTable;
class StationPick;
class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QModelIndex;
class QObject;
class QPushButton;
class QTabWidget;
class QWidget;

class BaseRoverPages
{
public:
    // A station that came online and that a fill found with its position: to be drawn.
    struct OnlineStation
    {
        std::string name;
        double b;
        double l;
        double h;
    };

    // Names that came online and never show on a page are dropped, oldest first, beyond this.
    static constexpr int kOnlineNameQueueLimit = 10000;

    BaseRoverPages();
    ~BaseRoverPages();
    BaseRoverPages(const BaseRoverPages&) = delete;
    BaseRoverPages& operator=(const BaseRoverPages&) = delete;

    // Build steps. The tab widget goes on the data-service page; the tables become its two
    // tabs; the panels and the menus need the tables.
    void BuildTabWidget(QWidget* stationPage);
    void BuildTables(QObject* owner);
    // The panels and, with them, the picks of the two tables, which the panels follow.
    void BuildDetailPanels(QWidget* holder, QObject* owner);
    void BuildContextMenus();

    // Re-text steps, in the current language. Only the rover speed header depends on the
    // language chosen; it gets a new item. The rover headers of columns 4 and 8, and the
    // rover panel's distance row, read otherwise than as built.
    void RetextRoverSpeedHeader(bool chinese);
    void RetextBasePage();
    void RetextRoverPage();
    void RetextTabs();
    void RetextContextMenus();
    void RetextDetailPanels();
    void RetextHeaders();

    // The query buttons: back to page 1, the search fields kept as the filter.
    void SetBaseQuery();
    void SetRoverQuery();
    // The rover search fields set to the rovers of one mount point (no query yet).
    void SetRoverSearch(const QString& mountPoint);
    QString BaseQueryMountPoint() const { return m_BaseQueryMountPoint; }
    QString RoverQueryMountPoint() const { return m_RoverQueryMountPoint; }
    QString RoverQueryUserName() const { return m_RoverQueryUserName; }

    // A station of type 0 (base) or 1 (rover) came online; other types are ignored.
    void QueueOnlineName(int stationType, const QString& name);
    // An offline notice voids every queued online notice of that station.
    void DropOnlineName(int stationType, const QString& name);
    int QueuedNameCount(int stationType) const;

    // Write one page, or one part of a page, of the answer; the pick judges the rows written
    // (StationPick). Returned: the queued stations the answer carries, which leave the queue;
    // a rover without a position yet stays queued.
    QVector<OnlineStation> FillBase(const StationInfoMsg::BaseStationInfoResponse& answer, int sessionId);
    QVector<OnlineStation> FillRover(const StationInfoMsg::RoverStationInfoResponse& answer, int sessionId);

    // The mount point of the picked base station; false (after the page's box) otherwise.
    bool SelectedBaseName(QWidget* parent, std::string& name) const;
    // The requests for the picked base station or rover, on the page shown; false when none
    // is picked there. The current index alone is no pick: the operator sees no row
    // highlighted.
    bool PickedBaseRequest(StationInfoMsg::BaseStationInfoRequest* request) const;
    bool PickedRoverRequest(StationInfoMsg::RoverStationInfoRequest* request) const;

    // A press on the base table: on a cell the five entries show, and for a super user the
    // list and stop entries follow the row's online state; elsewhere the selection goes and
    // no entry shows.
    void EnableBaseByPress(bool onCell, const QModelIndex& index, bool superUser);
    // A press on the rover table: "停止移动站" is enabled on a cell; elsewhere the selection goes.
    void EnableRoverByPress(bool onCell);
    // The tab shown: its detail panel is the one visible.
    void ShowDetailOfTab(int index);

    QTabWidget* TabWidget() const { return m_TabWidget; }
    PagedTable& BaseTable() const { return *m_BaseTable; }
    PagedTable& RoverTable() const { return *m_RoverTable; }
    DetailPanel& BaseDetail() const { return *m_BaseDetail; }
    DetailPanel& RoverDetail() const { return *m_RoverDetail; }
    StationPick& BasePick() const { return *m_BasePick; }
    StationPick& RoverPick() const { return *m_RoverPick; }
    QPushButton* BaseQueryButton() const { return m_BaseQueryBtn; }
    QPushButton* RoverQueryButton() const { return m_RoverQueryBtn; }
    QLineEdit* BaseMountPointEdit() const { return m_BaseMountPointEdit; }
    QLineEdit* RoverMountPointEdit() const { return m_RoverMountPointEdit; }
    QLineEdit* RoverUserNameEdit() const { return m_RoverUserNameEdit; }

    QAction* StopBaseAction() const { return m_StopBaseAction; }
    QAction* RemoveBaseAction() const { return m_RemoveBaseAction; }
    QAction* AddToWhitelistAction() const { return m_AddToWhitelistAction; }
    QAction* AddToBlacklistAction() const { return m_AddToBlacklistAction; }
    QAction* BrowseRoverAction() const { return m_BrowseRoverAction; }
    QAction* StopRoverAction() const { return m_StopRoverAction; }

private:
    QTabWidget* m_TabWidget = nullptr;
    QWidget* m_BasePage = nullptr;
    QWidget* m_RoverPage = nullptr;
    std::unique_ptr<PagedTable> m_BaseTable;
    std::unique_ptr<PagedTable> m_RoverTable;
    std::unique_ptr<DetailPanel> m_BaseDetail;
    std::unique_ptr<DetailPanel> m_RoverDetail;
    // After the panels: a pick tells its panel what to show while it goes.
    std::unique_ptr<StationPick> m_BasePick;
    std::unique_ptr<StationPick> m_RoverPick;

    // Search bars; the online-state choices are built hidden and nothing reads them.
    QLabel* m_BaseMountPointLabel = nullptr;
    QLineEdit* m_BaseMountPointEdit = nullptr;
    QLabel* m_BaseStateLabel = nullptr;
    QComboBox* m_BaseStateCombo = nullptr;
    QPushButton* m_BaseQueryBtn = nullptr;
    QLabel* m_RoverMountPointLabel = nullptr;
    QLineEdit* m_RoverMountPointEdit = nullptr;
    QLabel* m_RoverUserNameLabel = nullptr;
    QLineEdit* m_RoverUserNameEdit = nullptr;
    QLabel* m_RoverStateLabel = nullptr;
    QComboBox* m_RoverStateCombo = nullptr;
    QPushButton* m_RoverQueryBtn = nullptr;

    QAction* m_StopBaseAction = nullptr;
    QAction* m_RemoveBaseAction = nullptr;
    QAction* m_AddToWhitelistAction = nullptr;
    QAction* m_AddToBlacklistAction = nullptr;
    QAction* m_BrowseRoverAction = nullptr;
    QAction* m_StopRoverAction = nullptr;

    QString m_BaseQueryMountPoint;
    QString m_RoverQueryMountPoint;
    QString m_RoverQueryUserName;
    // Names of stations that came online, per type, waiting for a fill that carries them.
    OnlineNameQueue m_OnlineBaseNames{kOnlineNameQueueLimit};
    OnlineNameQueue m_OnlineRoverNames{kOnlineNameQueueLimit};
};
