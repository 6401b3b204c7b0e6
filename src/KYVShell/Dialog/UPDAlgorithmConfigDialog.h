#pragma once

#include <QDialog>
#include <QString>

#include "UpdClientInfoMsg.pb.h"
#include "ui_UPDAlgorithmConfigDialog.h"

// The UPD computation parameters.
class UPDAlgorithmConfigDialog : public QDialog
{
    Q_OBJECT

public:
    explicit UPDAlgorithmConfigDialog(QWidget* parent = nullptr);
    ~UPDAlgorithmConfigDialog() override;

    void SetUpdCalculateInfo(UpdClientInfoMsg::GetUpdCalculateParaResponse* response);
    void ProcessSaveConfigFlag(QString text);

signals:
    void SendUpdSaveCalculateConfigSingal(UpdClientInfoMsg::SaveUpdCalculateParaRequest request);
    void ProcessSaveConfigFlagSignal(QString text);

private:
    Ui_UPDAlgorithmConfigDialog ui;
};
