#pragma once

#include <memory>

#include <QDialog>
#include <QString>

#include "UserOpMsg.pb.h"

namespace Ui { class UserModifyDialog; }

// Modifies a caster user account.
class UserModifyDialog : public QDialog
{
    Q_OBJECT

public:
    explicit UserModifyDialog(QWidget* parent = nullptr);
    ~UserModifyDialog() override;

    void SetUserInfo(const UserOpMsg::UserInfo& info);
    void ResetUserInfoTable(bool ok);
    void SwitchLanguage(QString language);

signals:
    void ModifyUserInfoSignal(UserOpMsg::UserOpRequest request);
    void ResetUserInfoTableSignal(bool ok);

private:
    std::unique_ptr<Ui::UserModifyDialog> ui;
};
