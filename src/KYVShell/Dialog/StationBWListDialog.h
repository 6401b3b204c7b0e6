#pragma once

#include <memory>

#include <string>

#include <QDialog>
#include <QJsonObject>
#include <QString>

#include "CommonMsg.pb.h"

class QStandardItemModel;
class QWidget;

namespace Ui { class StationBWListDialog; }

// The box that confirms an update of both lists.
void ShowListsUpdatedBox(QWidget* parent);

// The caster's black and white lists of base stations. Every request leaves
// as JSON text inside a CommonMsg::MessageBody through CommonMsgSignal.
class StationBWListDialog : public QDialog
{
    Q_OBJECT

public:
    explicit StationBWListDialog(QWidget* parent = nullptr);
    ~StationBWListDialog() override;

    void QueryBlackWhiteList();
    void SetBlackWhiteList(QJsonObject reply);
    void ClearLists();
    void SwitchLanguage(QString language);

    // The main window edits both lists directly when a station is put on one.
    QStandardItemModel* m_WhiteListModel;
    QStandardItemModel* m_BlackListModel;

signals:
    void CommonMsgSignal(CommonMsg::MessageBody msg);

public slots:
    void update_blackwhile_list();
    void on_cancel_click();
    void onWhiteToBlack();
    void onBlackToWhite();
    void InsertToBlackList(std::string station);
    void InsertToWhiteList(std::string station);

private:
    void SendJsonRequest(const QJsonObject& request);

    std::unique_ptr<Ui::StationBWListDialog> ui;
};
