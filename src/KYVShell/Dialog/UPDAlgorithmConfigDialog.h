/*
 * Declares the UPD parameter dialog. The main window fills it with SetUpdCalculateInfo, receives
 * save requests through SendUpdSaveCalculateConfigSingal and passes the server's answer text to
 * ProcessSaveConfigFlag.
 */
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

    // Save stays disabled until a response that carries the parameters has been passed here.
    void SetUpdCalculateInfo(UpdClientInfoMsg::GetUpdCalculateParaResponse* response);
    // Callable from any thread: the box is shown on the dialog's own thread.
    void ProcessSaveConfigFlag(QString strSave);

signals:
    void SendUpdSaveCalculateConfigSingal(UpdClientInfoMsg::SaveUpdCalculateParaRequest req);
    void ProcessSaveConfigFlagSignal(QString strSave);

public slots:
    void SetFilterIntervalInputSlot();
    void SetFilterIntervalNoInputSlot();
    void SaveBtnClickedSlot();
    void ProcessSaveConfigFlagSlot(QString strSave);

private:
    std::unique_ptr<Ui::UPDAlgorithmConfigDialog> ui;
};
