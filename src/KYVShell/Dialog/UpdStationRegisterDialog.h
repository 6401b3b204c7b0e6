#pragma once

#include <QDialog>
#include <QString>

#include "UpdClientInfoMsg.pb.h"
#include "ui_UpdStationRegisterDialog.h"

// Registers a UPD client station.
class UpdStationRegisterDialog : public QDialog
{
    Q_OBJECT

public:
    explicit UpdStationRegisterDialog(QWidget* parent = nullptr);
    ~UpdStationRegisterDialog() override;

    void SwitchLanguage(QString language);

signals:
    void RegisterUpdClientInfoSignal(UpdClientInfoMsg::ClientInfoRequest request);

private:
    Ui_UpdStationRegisterDialog ui;
};
