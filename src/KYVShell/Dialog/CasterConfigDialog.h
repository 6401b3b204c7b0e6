#pragma once

#include <memory>

#include <QDialog>
#include <QString>

#include "ServiceOpMsg.pb.h"

namespace Ui { class CasterConfigDialog; }

// The caster service configuration and its log retention.
class CasterConfigDialog : public QDialog
{
    Q_OBJECT

public:
    explicit CasterConfigDialog(QWidget* parent = nullptr);
    ~CasterConfigDialog() override;

    void SwitchLanguage(QString language);

signals:
    void SaveConfigServiceSignal(ServiceOpMsg::ConfigServiceRequest request);

public slots:
    void SetConfigServiceInfoSlot(ServiceOpMsg::ConfigServiceInfo info);
    void ShowConfigServiceHintMsg(QString text);

private:
    std::unique_ptr<Ui::CasterConfigDialog> ui;
};
