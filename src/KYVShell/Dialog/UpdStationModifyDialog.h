#pragma once

#include <QDialog>
#include <QString>

#include "UpdClientInfoMsg.pb.h"
#include "ui_UpdStationModifyDialog.h"

// Modifies a UPD client station.
class UpdStationModifyDialog : public QDialog
{
    Q_OBJECT

public:
    explicit UpdStationModifyDialog(QWidget* parent = nullptr);
    ~UpdStationModifyDialog() override;

    void SetUpdClientInfo(const UpdClientInfoMsg::ClientInfo& info);

signals:
    void ModifyUpdClientInfoSignal(UpdClientInfoMsg::ClientInfoRequest request);

private:
    Ui_UpdStationModifyDialog ui;
};
