#pragma once

#include <memory>

#include <QDialog>
#include <QString>

#include "UpdClientInfoMsg.pb.h"

namespace Ui { class UpdStationModifyDialog; }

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

public slots:
    void ModifyClientInfoRequest();

private:
    std::unique_ptr<Ui::UpdStationModifyDialog> ui;
    // The station the form was last filled with; the window fills before it shows.
    int32_t m_ClientId = 0;
};
