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
    void SetWarningConfigInfoSlot(ServiceOpMsg::WarningConfigInfo info);
    void ShowWarningSetHintMsg(QString text);

private:
    std::unique_ptr<Ui::WarningSetDialog> ui;
};
