#pragma once

#include <memory>

#include <QDialog>
#include <QString>

namespace Ui { class RemoteLoginDialog; }

// Collects the control server's address, port, user and password; the main
// window does the login.
class RemoteLoginDialog : public QDialog
{
    Q_OBJECT

public:
    explicit RemoteLoginDialog(QWidget* parent = nullptr);
    ~RemoteLoginDialog() override;

    void FillLoginFields(QString ip, QString user, QString pwd, int port);
    void SwitchLanguage(QString language);

signals:
    void RemoteLoginInSignal(QString ip, int port, QString user, QString pwd);

public slots:
    void GetLoginInInfoSlot();
    void CloseDialogSlot();

private:
    std::unique_ptr<Ui::RemoteLoginDialog> ui;
};
