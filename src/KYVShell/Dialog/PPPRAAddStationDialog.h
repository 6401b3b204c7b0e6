#pragma once

#include <QDialog>
#include <QString>

#include "PPPRAInfoMsg.pb.h"
#include "ui_PPPRAAddStationDialog.h"

// Registers a PPP-RA station.
class PPPRAAddStationDialog : public QDialog
{
    Q_OBJECT

public:
    explicit PPPRAAddStationDialog(QWidget* parent = nullptr);
    ~PPPRAAddStationDialog() override;

    void SwitchLanguage(QString language);

signals:
    void PPPRAAddStationInfoSignal(PPPRAInfoMsg::PPPRAStationRequest request);

private:
    Ui_PPPRAAddStationDialog ui;
};
