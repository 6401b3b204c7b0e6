/*
 * Declares the dialog that registers a UPD station. A valid form leaves as
 * RegisterUpdClientInfoSignal, and SwitchLanguage retranslates the dialog while it is open.
 */
#pragma once

#include <memory>

#include <QDialog>
#include <QString>

#include "UpdClientInfoMsg.pb.h"

namespace Ui { class UpdStationRegisterDialog; }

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

public slots:
    void RegisterUpdClientInfoSlot();

private:
    std::unique_ptr<Ui::UpdStationRegisterDialog> ui;
};
