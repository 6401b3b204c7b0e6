#pragma once

#include <memory>

#include <QDialog>
#include <QString>

#include "UserOpMsg.pb.h"

namespace Ui { class UserRegisterDialog; }

// Registers a caster user account.
class UserRegisterDialog : public QDialog
{
    Q_OBJECT

public:
    explicit UserRegisterDialog(QWidget* parent = nullptr);
    ~UserRegisterDialog() override;

    void SetUserTypeIndex(int index);
    void DisplayRoleCombox(int index);
    void SwitchLanguage(QString language);

signals:
    void RegisterUserSignal(UserOpMsg::UserOpRequest request);

public slots:
    void ShowUserRegisterHintMsg(bool ok);
    void QuitRegisterDialog();

private:
    std::unique_ptr<Ui::UserRegisterDialog> ui;
};
