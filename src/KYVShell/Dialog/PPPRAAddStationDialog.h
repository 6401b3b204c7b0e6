/*
 * Declares the station registration dialog, which emits its filled request by value through
 * PPPRAAddStationInfoSignal. The generated protobuf header is included because that signal names
 * the request type.
 */
#pragma once

#include <memory>

#include <QDialog>
#include <QString>

#include "PPPRAInfoMsg.pb.h"

namespace Ui { class PPPRAAddStationDialog; }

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

public slots:
    void PPPRAProcessAddBtnSlot();

private:
    std::unique_ptr<Ui::PPPRAAddStationDialog> ui;
};
