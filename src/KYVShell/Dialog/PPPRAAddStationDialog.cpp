/*
 * Gathers a PPP-RA station's name, password, IP, external IP, port, login protocol and position,
 * checks them, and emits them as a request that holds one station. The add button checks in this
 * order: the required fields, then the port, then the three coordinates. The first check that
 * fails shows a message and returns, so nothing is emitted.
 */
#include "PPPRAAddStationDialog.h"

#include <QMessageBox>

#include "DialogNumbers.h"
#include "ui_PPPRAAddStationDialog.h"

PPPRAAddStationDialog::PPPRAAddStationDialog(QWidget* parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::PPPRAAddStationDialog>())
{
    ui->setupUi(this);
    setModal(true);
    setWindowTitle(tr("PPPRA站点注册"));
    setFixedSize(size());
    ui->m_LogTypecomboBox->addItem(tr("Ntrip"));
    ui->m_LogTypecomboBox->addItem(tr("Tcp"));
    connect(ui->m_AddBtn, SIGNAL(clicked()), this, SLOT(PPPRAProcessAddBtnSlot()));
    connect(ui->m_CancelBtn, SIGNAL(clicked()), this, SLOT(close()));
}

PPPRAAddStationDialog::~PPPRAAddStationDialog() = default;

void PPPRAAddStationDialog::SwitchLanguage(QString)
{
    ui->retranslateUi(this);
    setWindowTitle(tr("PPPRA站点注册"));
}

void PPPRAAddStationDialog::PPPRAProcessAddBtnSlot()
{
    const QString name = ui->m_StationNameEdit->text();
    const QString pwd = ui->m_PwdEdit->text();
    const QString ip = ui->m_InnoIpEdit->text();
    const QString portText = ui->m_PortEdit->text();
    // The external IP is not among the required fields, so an empty one is sent as it is.
    if (name.isEmpty() || pwd.isEmpty() || ip.isEmpty() || portText.isEmpty()) {
        QMessageBox::information(this, tr("Information"), tr("请将站点信息填写完整！！！"), QMessageBox::Ok);
        return;
    }
    int port = 0;
    if (!ReadPort(portText, &port)) {
        QMessageBox::information(this, tr("Information"), tr(kPortNotWholeText), QMessageBox::Ok);
        return;
    }
    double lat = 0;
    double lon = 0;
    double height = 0;
    if (!ReadCoordinate(ui->m_LatEdit->text(), &lat) || !ReadCoordinate(ui->m_LonEdit->text(), &lon)
        || !ReadCoordinate(ui->m_HeightEdit->text(), &height)) {
        QMessageBox::information(this, tr("Information"), tr(kCoordinateNotNumberText), QMessageBox::Ok);
        return;
    }

    PPPRAInfoMsg::PPPRAStationRequest request;
    PPPRAInfoMsg::PPPRAStationInfo* station = request.add_client_info();
    station->set_station_id(-1);
    station->set_station_name(name.toStdString());
    station->set_station_pwd(pwd.toStdString());
    station->set_station_ip(ip.toStdString());
    station->set_station_ex_ip(ui->m_ExIpEdit_3->text().toStdString());
    station->set_station_port(port);
    // The combo index is cast straight to the enum, so the order of the two addItem calls sets the
    // value: Ntrip is index 0 and becomes value 0, and Tcp becomes value 1.
    station->set_login_type(PPPRAInfoMsg::PPPRA_CLIENT_LOGIN_PROTOCOL(ui->m_LogTypecomboBox->currentIndex()));
    PPPRAInfoMsg::BLH* blh = station->mutable_client_blh();
    blh->set_b(lat);
    blh->set_l(lon);
    blh->set_h(height);
    // The dialog stays open after emitting, so the add button can send the same station again.
    emit PPPRAAddStationInfoSignal(request);
}
