#pragma once

#include <memory>

#include <QDialog>
#include <QString>

#include "UpdClientInfoMsg.pb.h"

namespace Ui { class UPDAlgorithmConfigDialog; }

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
    std::unique_ptr<Ui::UPDAlgorithmConfigDialog> ui;
};
