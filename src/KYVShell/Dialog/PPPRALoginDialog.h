/*
 * Declares the PPP-RA login dialog: setters that fill in the IP and port, the language switch, and
 * a signal that carries the IP, user name and password as typed and the port already turned into
 * an int.
 */
#pragma once

#include <memory>

#include <QDialog>
#include <QString>

namespace Ui { class PPPRALoginDialog; }

// Collects the PPP-RA service's login values.
class PPPRALoginDialog : public QDialog
{
    Q_OBJECT

public:
    explicit PPPRALoginDialog(QWidget* parent = nullptr);
    ~PPPRALoginDialog() override;

    void SetPort(int port);
    void SetIp(QString ip);
    void SwitchLanguage(QString language);

signals:
    void EmitPPPRALoginSignal(QString ip, int port, QString user, QString pwd);

public slots:
    void PPPRALogInBtnClickedSlot();

private:
    std::unique_ptr<Ui::PPPRALoginDialog> ui;
};
