#pragma once

#include <memory>

#include <QDialog>
#include <QString>

#include "UserOpMsg.pb.h"

namespace Ui { class UserRegisterDialog; }

// Registers a caster user account. Stays open after a request, so several
// accounts can be entered one after the other; the server's verdict comes
// back through ShowUserRegisterHintMsg.
class UserRegisterDialog : public QDialog
{
    Q_OBJECT

public:
    explicit UserRegisterDialog(QWidget* parent = nullptr);
    ~UserRegisterDialog() override;

    void SetUserTypeIndex(int index);
    void SwitchLanguage(QString language);

signals:
    void RegisterUserSignal(UserOpMsg::UserOpRequest request);

public slots:
    void registerUserInfo();
    void QuitRegisterDialog();
    void DisplayRoleCombox(int activeIndex);
    void ShowUserRegisterHintMsg(bool flag);
    void ShowValidPeriod();
    void ShowActivationPeriod();

private:
    // The first refused field's text, or an empty text when the form can go.
    QString RefusalText() const;
    UserOpMsg::UserOpRequest BuildRequest() const;
    void ClearAccountFields();
    void EnablePeriodMode(bool activation);

    std::unique_ptr<Ui::UserRegisterDialog> ui;
};
