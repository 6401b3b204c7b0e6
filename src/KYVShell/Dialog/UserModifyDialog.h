#pragma once

#include <memory>
#include <string>

#include <QDialog>
#include <QString>

#include "UserOpMsg.pb.h"

namespace Ui { class UserModifyDialog; }

// Modifies a caster user account that the users page hands over.
class UserModifyDialog : public QDialog
{
    Q_OBJECT

public:
    explicit UserModifyDialog(QWidget* parent = nullptr);
    ~UserModifyDialog() override;

    void SetUserInfo(const UserOpMsg::UserInfo& info);
    // Safe from any thread: it only emits ResetUserInfoTableSignal, which
    // reaches the dialog queued on its own thread.
    void ResetUserInfoTable(bool ok);
    void SwitchLanguage(QString language);

signals:
    void ModifyUserInfoSignal(UserOpMsg::UserOpRequest request);
    void ResetUserInfoTableSignal(bool ok);

public slots:
    void ModifyUserInfoRequest();
    void ResetUserInfoTableSlot(bool ok);

private:
    UserOpMsg::UserOpRequest BuildRequest() const;

    std::unique_ptr<Ui::UserModifyDialog> ui;
    // The filled account's expiry goes back as received unless the operator
    // picks another date, so no date of an earlier account can travel with it.
    std::string m_ReceivedExpiry;
    bool m_ExpiryChanged = false;
};
