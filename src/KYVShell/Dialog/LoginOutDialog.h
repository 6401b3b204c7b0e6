#pragma once

#include <memory>

#include <QDialog>
#include <QString>

namespace Ui { class LoginOutDialog; }

// Confirms a logout; the yes button is enabled only while logged in.
class LoginOutDialog : public QDialog
{
    Q_OBJECT

public:
    explicit LoginOutDialog(QWidget* parent = nullptr);
    ~LoginOutDialog() override;

    void SetConfirmButtonEnabled(bool enabled);
    void SwitchLanguage(QString language);

signals:
    void LoginOutSignal();

public slots:
    void CloseDialogSlot();

private:
    std::unique_ptr<Ui::LoginOutDialog> ui;
};
