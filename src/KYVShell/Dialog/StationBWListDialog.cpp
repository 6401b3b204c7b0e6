#include "StationBWListDialog.h"

#include "ui_StationBWListDialog.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QStandardItemModel>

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

} // namespace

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
    // QJsonDocument writes the keys of each object in ascending order, which
    // is the order the server expects ("MsgData" before "MsgId").
    const QByteArray text = QJsonDocument(request).toJson(QJsonDocument::Compact);
    CommonMsg::MessageBody body;
    body.set_msg(text.toStdString());
    emit CommonMsgSignal(body);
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
    // Does nothing yet: sends no list.
}

void StationBWListDialog::on_cancel_click()
{
    // Does nothing yet.
}

void StationBWListDialog::onWhiteToBlack()
{
    // Does nothing yet.
}

void StationBWListDialog::onBlackToWhite()
{
    // Does nothing yet.
}

void StationBWListDialog::InsertToBlackList(std::string station)
{
    SendJsonRequest(InsertRequest("blacklist", station));
}

void StationBWListDialog::InsertToWhiteList(std::string station)
{
    SendJsonRequest(InsertRequest("whitelist", station));
}
