/*
 * Edits the UPD computation parameters. SetUpdCalculateInfo copies a server response into the
 * radio buttons, check boxes and edits, and enables saving. SaveBtnClickedSlot reads those widgets
 * back into a SaveUpdCalculateParaRequest that leaves through SendUpdSaveCalculateConfigSingal.
 * The broadcast mode and the filter interval share one int, so a save codes the interval into it
 * and a fill decodes it. The server's answer to a save comes back through ProcessSaveConfigFlag,
 * which reaches the message box by way of a signal that the dialog connects to its own slot.
 */
#include "UPDAlgorithmConfigDialog.h"

#include <QMessageBox>

#include "ui_UPDAlgorithmConfigDialog.h"

namespace {

// The filtered broadcast mode travels in ppp_type as the digit 2 followed by
// the interval's digits; the largest interval whose code fits an int32.
constexpr int kMaxFilterInterval = 147483647;

// Multiplies p by ten once for each digit of minutes, so 2 * p puts a 2 one place left of the
// highest digit. For example, 15 gives p = 100 and the code 215, and 0 gives p = 10 and the code
// 20. The largest input, 147483647, gives 2000000000 + 147483647, which is exactly the int32
// maximum.
int CodeFilterInterval(int minutes)
{
    long long p = 10;
    for (int v = minutes; v / 10 >= 1; v /= 10)
        p *= 10;
    return int(minutes + 2 * p);
}

// Takes digits from the right until only the leading 2 is left, since the loop stops once c is
// below 20. For example, 215 adds 5, then 1 * 10, and gives 15, while 20 gives 0. Any code below
// 20 gives 0.
int DecodeFilterInterval(int code)
{
    long long minutes = 0;
    long long power = 1;
    for (int c = code; c > 10 && c / 10 > 1; c /= 10) {
        minutes += (c % 10) * power;
        power *= 10;
    }
    return int(minutes);
}

// Empty reads as 0; anything else must be a whole number.
bool ReadWhole(const QString& text, int* value)
{
    if (text.isEmpty()) {
        *value = 0;
        return true;
    }
    bool ok = false;
    *value = text.toInt(&ok, 10);
    // A value outside the int range also fails here, because toInt reports it as not ok.
    return ok;
}

} // namespace

UPDAlgorithmConfigDialog::UPDAlgorithmConfigDialog(QWidget* parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::UPDAlgorithmConfigDialog>())
{
    ui->setupUi(this);
    setModal(true);
    setWindowTitle(tr("配置UPD计算参数"));
    setFixedSize(size());
    // Until the server's parameters have filled the form, a save would send zeros over them.
    ui->m_SaveBtn->setEnabled(false);
    connect(ui->m_CancelBtn, SIGNAL(clicked()), this, SLOT(close()));
    connect(ui->m_RealTimePlay, SIGNAL(clicked()), this, SLOT(SetFilterIntervalNoInputSlot()));
    connect(ui->m_FilterPlay, SIGNAL(clicked()), this, SLOT(SetFilterIntervalInputSlot()));
    connect(ui->m_SaveBtn, SIGNAL(clicked()), this, SLOT(SaveBtnClickedSlot()));
    connect(this, SIGNAL(ProcessSaveConfigFlagSignal(QString)), this, SLOT(ProcessSaveConfigFlagSlot(QString)));
}

UPDAlgorithmConfigDialog::~UPDAlgorithmConfigDialog() = default;

void UPDAlgorithmConfigDialog::SetUpdCalculateInfo(UpdClientInfoMsg::GetUpdCalculateParaResponse* response)
{
    // A response without the para still reads the message's default values, so the form is filled
    // with them while Save stays disabled below.
    const UpdClientInfoMsg::UpdCalculatePara& para = response->upd_calculate_para();
    // A value other than 0, 1 or 2 leaves checked whichever button was checked before; ppp_mode
    // and fix_code below behave the same way for values they do not know.
    switch (para.gnss_mode()) {
    case 0: ui->m_GpsRBtn->setChecked(true); break;
    case 1: ui->m_BdsRBtn->setChecked(true); break;
    case 2: ui->m_GpsAndBdsRBtn->setChecked(true); break;
    default: break;
    }
    if (para.ppp_mode() == 0)
        ui->m_BoradcastEphRBtn->setChecked(true);
    else if (para.ppp_mode() == 1)
        ui->m_RealTimeSSRRBtn->setChecked(true);
    // Only 2 means real-time broadcast; every other value is taken as a filter interval code and
    // decoded into minutes.
    if (para.ppp_type() == 2) {
        ui->m_RealTimePlay->setChecked(true);
        ui->m_IntervalEdit->setEnabled(false);
    } else {
        ui->m_FilterPlay->setChecked(true);
        ui->m_IntervalEdit->setEnabled(true);
        ui->m_IntervalEdit->setText(QString::number(DecodeFilterInterval(para.ppp_type())));
    }
    if (para.fix_code() == 1)
        ui->m_FixedStationCoordBox->setChecked(true);
    else if (para.fix_code() == 0)
        ui->m_FixedStationCoordBox->setChecked(false);
    ui->m_FixStationFileEdit->setText(QString::fromStdString(para.sites_file_name()));
    ui->m_CutOutHeightEdit->setText(QString::number(para.ele_cutf()));
    ui->m_SamplingRateEdit->setText(QString::number(para.interval()));
    ui->m_PosBox->setChecked(para.pos_w_flag());
    ui->m_ResBox->setChecked(para.res_w_flag());
    ui->m_AbmBox->setChecked(para.amb_w_flag());
    ui->m_UpdBox->setChecked(para.upd_w_flag());
    ui->m_LogBox->setChecked(para.log_w_flag());
    ui->m_DataBox->setChecked(para.data_w_flag());
    ui->m_SSRBox->setChecked(para.ssr_w_flag());
    // Only a response that carries the para enables saving; a response without it disables Save
    // again.
    ui->m_SaveBtn->setEnabled(response->has_upd_calculate_para());
}

void UPDAlgorithmConfigDialog::ProcessSaveConfigFlag(QString strSave)
{
    emit ProcessSaveConfigFlagSignal(strSave);
}

void UPDAlgorithmConfigDialog::SetFilterIntervalInputSlot()
{
    ui->m_IntervalEdit->setEnabled(ui->m_FilterPlay->isChecked());
}

void UPDAlgorithmConfigDialog::SetFilterIntervalNoInputSlot()
{
    ui->m_IntervalEdit->setEnabled(!ui->m_RealTimePlay->isChecked());
}

void UPDAlgorithmConfigDialog::SaveBtnClickedSlot()
{
    int elevation = 0;
    int sampling = 0;
    int pppType = 0;
    bool valid = ReadWhole(ui->m_CutOutHeightEdit->text(), &elevation)
                 && ReadWhole(ui->m_SamplingRateEdit->text(), &sampling);
    // If neither broadcast button is checked, pppType stays 0.
    if (ui->m_RealTimePlay->isChecked()) {
        pppType = 2;
    } else if (ui->m_FilterPlay->isChecked()) {
        int minutes = 0;
        // The upper bound keeps the coded value within int32, because past kMaxFilterInterval the
        // leading 2 would overflow.
        valid = valid && ReadWhole(ui->m_IntervalEdit->text(), &minutes) && minutes >= 0
                && minutes <= kMaxFilterInterval;
        // The interval is coded even when a check failed, but the early return below then drops
        // it.
        pppType = CodeFilterInterval(minutes);
    }
    if (!valid) {
        QMessageBox::information(this, tr("提示"), tr("请输入有效的整数"), QMessageBox::Ok);
        return;
    }

    UpdClientInfoMsg::SaveUpdCalculateParaRequest req;
    UpdClientInfoMsg::UpdCalculatePara* para = req.mutable_upd_calculate_para();
    // If no GNSS button is checked, the mode falls back to 0, the same value as GPS.
    para->set_gnss_mode(ui->m_GpsRBtn->isChecked()          ? 0
                        : ui->m_BdsRBtn->isChecked()        ? 1
                        : ui->m_GpsAndBdsRBtn->isChecked()  ? 2
                                                            : 0);
    // Every state other than SSR checked goes out as broadcast ephemeris, 0.
    para->set_ppp_mode(ui->m_RealTimeSSRRBtn->isChecked() ? 1 : 0);
    para->set_ppp_type(pppType);
    para->set_fix_code(ui->m_FixedStationCoordBox->isChecked() ? 1 : 0);
    para->set_sites_file_name(ui->m_FixStationFileEdit->text().toStdString());
    para->set_ele_cutf(elevation);
    para->set_interval(sampling);
    para->set_pos_w_flag(ui->m_PosBox->isChecked());
    para->set_res_w_flag(ui->m_ResBox->isChecked());
    para->set_amb_w_flag(ui->m_AbmBox->isChecked());
    para->set_upd_w_flag(ui->m_UpdBox->isChecked());
    para->set_log_w_flag(ui->m_LogBox->isChecked());
    para->set_data_w_flag(ui->m_DataBox->isChecked());
    para->set_ssr_w_flag(ui->m_SSRBox->isChecked());
    // The dialog stays open; the server's answer arrives later through ProcessSaveConfigFlag.
    emit SendUpdSaveCalculateConfigSingal(req);
}

void UPDAlgorithmConfigDialog::ProcessSaveConfigFlagSlot(QString strSave)
{
    QMessageBox::information(this, tr("提示"), strSave, QMessageBox::Ok);
}
