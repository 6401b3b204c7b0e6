/*
 * Edits the alarm settings: URL, message interval, traffic-count interval, alarm lower limit and
 * an enable flag. SetWarningConfigInfoSlot stores a copy of a configuration and fills the form
 * from it. OnConfirmSlot checks the form, emits SaveWarnConfigSignal and closes. OnCancelSlot runs
 * on the cancel button and on rejected, and puts the stored copy back into the edits. The stored
 * copy changes only when a configuration is passed in, not when one is confirmed.
 */
#include "WarningSetDialog.h"

#include <QMessageBox>
#include <QRegularExpression>
#include <QRegularExpressionValidator>

#include "ui_WarningSetDialog.h"

namespace {

// 0 when the text is not a decimal int (empty, or too long for one).
int ReadInt(const QString& text)
{
    bool ok = false;
    // Base 10, so "20" gives 20, while "" or a number beyond int range gives 0.
    const int value = text.toInt(&ok, 10);
    return ok ? value : 0;
}

} // namespace

WarningSetDialog::WarningSetDialog(QWidget* parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::WarningSetDialog>())
{
    ui->setupUi(this);
    setModal(true);
    setFixedSize(size());
    // The validator matches the whole text: a single digit, or a nonzero digit followed by more
    // digits. So "0" and "120" are accepted, while "012" and any sign are not. One validator,
    // owned by the dialog, serves all three edits.
    auto* validator = new QRegularExpressionValidator(QRegularExpression("[0-9]|[1-9][0-9]+$"), this);
    ui->m_warnIntervalLineEdit->setValidator(validator);
    ui->m_dataCountIntervalLineEdit->setValidator(validator);
    ui->m_dataLimitLineEdit->setValidator(validator);
    connect(ui->m_confirmButton, SIGNAL(clicked()), this, SLOT(OnConfirmSlot()));
    connect(ui->m_cancelButton, SIGNAL(clicked()), this, SLOT(OnCancelSlot()));
    // rejected comes from Escape and the window's close as well, so every way out restores the
    // stored values.
    connect(this, SIGNAL(rejected()), this, SLOT(OnCancelSlot()));
    connect(ui->m_enableWarnCheckBox, SIGNAL(clicked()), this, SLOT(OnChangeEnableWarnSlot()));
}

WarningSetDialog::~WarningSetDialog() = default;

void WarningSetDialog::SwitchLanguage(QString)
{
    ui->retranslateUi(this);
}

void WarningSetDialog::OnConfirmSlot()
{
    // Sent as 1 or 0 in the message's int field.
    const int enable = ui->m_enableWarnCheckBox->isChecked() ? 1 : 0;
    const QString url = ui->m_urlLineEdit->text();
    const QString warnText = ui->m_warnIntervalLineEdit->text();
    const QString countText = ui->m_dataCountIntervalLineEdit->text();
    const QString limitText = ui->m_dataLimitLineEdit->text();
    // An interval that ReadInt turns into 0 then fails its greater-than-0 check; a limit read as 0
    // passes and is sent as 0.
    const int warnInterval = ReadInt(warnText);
    const int countInterval = ReadInt(countText);
    const int limit = ReadInt(limitText);

    const char* error = nullptr;
    // The URL is required only when alarms are enabled, but the three numbers are checked either
    // way. The first failing check gives the message.
    if (enable == 1 && url.isEmpty())
        error = "URL不能为空";
    else if (warnText.isEmpty())
        error = "消息间隔不能为空";
    else if (warnInterval <= 0)
        error = "消息间隔需大于0";
    else if (countText.isEmpty())
        error = "流量统计间隔不能为空";
    else if (countInterval <= 0)
        error = "流量统计间隔需大于0";
    else if (limitText.isEmpty())
        error = "报警下限不能为空";
    else if (limit < 0)
        error = "报警下限不可小于0";
    if (error) {
        // tr looks up the chosen literal in this class's translation context.
        QMessageBox::critical(this, tr("错误"), tr(error), QMessageBox::Ok);
        return;
    }

    ServiceOpMsg::WarnConfigRequest request;
    ServiceOpMsg::WarningConfigInfo* info = request.mutable_warn_config();
    info->set_url(url.toStdString());
    info->set_warninterval(warnInterval);
    info->set_datacountinterval(countInterval);
    info->set_datalimit(limit);
    info->set_enablewarn(enable);
    emit SaveWarnConfigSignal(request);
    // The confirmed values go back into the form only when a configuration is passed in through
    // SetWarningConfigInfoSlot.
    close();
}

void WarningSetDialog::OnCancelSlot()
{
    // Before any configuration m_Url is empty, so the URL edit is emptied too.
    ui->m_urlLineEdit->setText(m_Url);
    // Before the first configuration the form goes back to its first state: empty edits.
    ui->m_warnIntervalLineEdit->setText(m_HasConfig ? QString::number(m_WarnInterval) : QString());
    ui->m_dataCountIntervalLineEdit->setText(m_HasConfig ? QString::number(m_DataCountInterval) : QString());
    ui->m_dataLimitLineEdit->setText(m_HasConfig ? QString::number(m_DataLimit) : QString());
    // setChecked emits no clicked, so the edits' enabled state is not brought in line with the
    // restored box.
    ui->m_enableWarnCheckBox->setChecked(m_EnableWarn);
    close();
}

void WarningSetDialog::ShowWarningSetHintMsg(QString str)
{
    QMessageBox::information(this, tr("提示"), str, QMessageBox::Ok);
}

void WarningSetDialog::OnChangeEnableWarnSlot()
{
    // Clearing the box disables all four edits; their texts are kept and still sent on confirm.
    const bool enabled = ui->m_enableWarnCheckBox->isChecked();
    ui->m_urlLineEdit->setEnabled(enabled);
    ui->m_warnIntervalLineEdit->setEnabled(enabled);
    ui->m_dataCountIntervalLineEdit->setEnabled(enabled);
    ui->m_dataLimitLineEdit->setEnabled(enabled);
}

void WarningSetDialog::SetWarningConfigInfoSlot(ServiceOpMsg::WarningConfigInfo info)
{
    // From now on cancel restores these numbers instead of empty edits.
    m_HasConfig = true;
    m_Url = QString::fromStdString(info.url());
    m_WarnInterval = info.warninterval();
    m_DataCountInterval = info.datacountinterval();
    m_DataLimit = info.datalimit();
    // Only the value 1 counts as enabled; any other value reads as off.
    m_EnableWarn = info.enablewarn() == 1;
    ui->m_urlLineEdit->setText(m_Url);
    ui->m_warnIntervalLineEdit->setText(QString::number(m_WarnInterval));
    ui->m_dataCountIntervalLineEdit->setText(QString::number(m_DataCountInterval));
    ui->m_dataLimitLineEdit->setText(QString::number(m_DataLimit));
    // As in OnCancelSlot, this emits no clicked, so the enabled state of the edits is left
    // unchanged.
    ui->m_enableWarnCheckBox->setChecked(m_EnableWarn);
}
