#include "StationBWListDialog.h"

#include "ui_StationBWListDialog.h"

#include <QCoreApplication>
#include <QItemSelectionModel>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QListView>
#include <QMessageBox>
#include <QStandardItemModel>

#include <algorithm>

#include "KYVFrameCodec.h"

namespace {

void AppendArray(QStandardItemModel* model, const QJsonValue& value)
{
    // A value that is not an array counts as an empty list; a non-string
    // element becomes an empty row.
    const QJsonArray array = value.toArray();
    for (const QJsonValue& element : array) {
        model->appendRow(new QStandardItem(element.toString()));
    }
}

// Request 1002: put one station on the named list.
QJsonObject InsertRequest(const char* list, const std::string& station)
{
    QJsonObject data;
    data.insert(list, QJsonArray{QString::fromStdString(station)});
    QJsonObject request;
    request.insert("MsgId", 1002);
    request.insert("MsgData", data);
    return request;
}

QJsonArray Names(const QStandardItemModel* model)
{
    QJsonArray names;
    for (int row = 0; row < model->rowCount(); ++row)
        names.append(model->item(row, 0)->text());
    return names;
}

// Moves the rows selected in the view to the end of the other list, in their order.
void MoveSelectedRows(QListView* view, QStandardItemModel* from, QStandardItemModel* to)
{
    QList<int> rows;
    for (const QModelIndex& index : view->selectionModel()->selectedIndexes())
        rows << index.row();
    std::sort(rows.begin(), rows.end());
    QStringList texts;
    for (int row : rows)
        texts << from->item(row, 0)->text();
    for (auto row = rows.crbegin(); row != rows.crend(); ++row)
        from->removeRow(*row);
    for (const QString& text : texts)
        to->appendRow(new QStandardItem(text));
}

CommonMsg::MessageBody JsonBody(const QJsonObject& request)
{
    // QJsonDocument writes the keys of each object in ascending order, which
    // is the order the server expects ("MsgData" before "MsgId").
    CommonMsg::MessageBody body;
    body.set_msg(QJsonDocument(request).toJson(QJsonDocument::Compact).toStdString());
    return body;
}

} // namespace

void ShowListsUpdatedBox(QWidget* parent)
{
    QMessageBox::information(parent, QCoreApplication::translate("QObject", "更新黑白名单"),
                             QCoreApplication::translate("QObject", "更新黑白名单成功"), QMessageBox::Ok);
}

StationBWListDialog::StationBWListDialog(QWidget* parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::StationBWListDialog>())
{
    ui->setupUi(this);
    setModal(true);
    m_WhiteListModel = new QStandardItemModel(this);
    m_BlackListModel = new QStandardItemModel(this);
    connect(ui->bn_update, SIGNAL(clicked()), this, SLOT(update_blackwhile_list()));
    connect(ui->bn_cancel, SIGNAL(clicked()), this, SLOT(on_cancel_click()));
    connect(ui->bn_white_black, SIGNAL(clicked()), this, SLOT(onWhiteToBlack()));
    connect(ui->bn_black_white, SIGNAL(clicked()), this, SLOT(onBlackToWhite()));
    ui->listview_white->setModel(m_WhiteListModel);
    ui->listview_black->setModel(m_BlackListModel);
}

StationBWListDialog::~StationBWListDialog() = default;

void StationBWListDialog::SendJsonRequest(const QJsonObject& request)
{
    emit CommonMsgSignal(JsonBody(request));
}

void StationBWListDialog::QueryBlackWhiteList()
{
    QJsonObject request;
    request.insert("MsgId", 1000);
    request.insert("MsgData", QJsonValue(QJsonValue::Null));
    SendJsonRequest(request);
}

void StationBWListDialog::SetBlackWhiteList(QJsonObject reply)
{
    ClearLists();
    if (reply.contains("blacklist")) {
        AppendArray(m_BlackListModel, reply.value("blacklist"));
    }
    if (reply.contains("whitelist")) {
        AppendArray(m_WhiteListModel, reply.value("whitelist"));
    }
}

void StationBWListDialog::ClearLists()
{
    m_BlackListModel->clear();
    m_WhiteListModel->clear();
}

void StationBWListDialog::SwitchLanguage(QString)
{
    ui->retranslateUi(this);
}

void StationBWListDialog::update_blackwhile_list()
{
    QJsonObject data;
    data.insert("blacklist", Names(m_BlackListModel));
    data.insert("whitelist", Names(m_WhiteListModel));
    QJsonObject request;
    request.insert("MsgId", 1001);
    request.insert("MsgData", data);
    const CommonMsg::MessageBody body = JsonBody(request);
    // A request travels in one frame; the sender refuses a larger one without
    // telling anybody, so the edits stay here instead of being reported done.
    if (body.ByteSizeLong() > KYV_FRAME_MAX_PAYLOAD) {
        QMessageBox::warning(this, tr("错误"), tr("黑白名单过长，无法发送"), QMessageBox::Ok);
        return;
    }
    emit CommonMsgSignal(body);
    // The answer to the update is not looked at.
    ShowListsUpdatedBox(this);
    hide();
}

void StationBWListDialog::on_cancel_click()
{
    // Moves and edits stay in the lists until the next list answer.
    hide();
}

void StationBWListDialog::onWhiteToBlack()
{
    MoveSelectedRows(ui->listview_white, m_WhiteListModel, m_BlackListModel);
}

void StationBWListDialog::onBlackToWhite()
{
    MoveSelectedRows(ui->listview_black, m_BlackListModel, m_WhiteListModel);
}

void StationBWListDialog::InsertToBlackList(std::string station)
{
    SendJsonRequest(InsertRequest("blacklist", station));
}

void StationBWListDialog::InsertToWhiteList(std::string station)
{
    SendJsonRequest(InsertRequest("whitelist", station));
}
