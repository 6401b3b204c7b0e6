#pragma once

#include <memory>

#include <QDialog>
#include <QString>

#include "ServiceOpMsg.pb.h"

namespace Ui { class WarningSetDialog; }

// Alarm settings; not created while the alarm settings are switched off.
class WarningSetDialog : public QDialog
{
    Q_OBJECT

public:
    explicit WarningSetDialog(QWidget* parent = nullptr);
    ~WarningSetDialog() override;

    void SwitchLanguage(QString language);

signals:
    void SaveWarnConfigSignal(ServiceOpMsg::WarnConfigRequest request);

public slots:
    void OnConfirmSlot();
    void OnCancelSlot();
    void ShowWarningSetHintMsg(QString str);
    void OnChangeEnableWarnSlot();
    void SetWarningConfigInfoSlot(ServiceOpMsg::WarningConfigInfo info);

private:
    std::unique_ptr<Ui::WarningSetDialog> ui;
    // The last configuration passed in; every closing puts it back into the form.
    bool m_HasConfig = false;
    QString m_Url;
    int m_WarnInterval = 0;
    int m_DataCountInterval = 0;
    int m_DataLimit = 0;
    bool m_EnableWarn = false;
};
