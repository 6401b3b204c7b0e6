/*
 * Declares the PPP-RA logout confirmation dialog. Its own signal, EmitPPPRALogOutSignal, is raised
 * by the yes button while that button is enabled.
 */
#pragma once

#include <memory>

#include <QDialog>
#include <QString>

namespace Ui { class PPPRALogoutDialog; }

// Confirms a PPP-RA logout.
class PPPRALogoutDialog : public QDialog
{
    Q_OBJECT

public:
    explicit PPPRALogoutDialog(QWidget* parent = nullptr);
    ~PPPRALogoutDialog() override;

    void SetConfirmButtonEnabled(bool enabled);
    void SwitchLanguage(QString language);

signals:
    void EmitPPPRALogOutSignal();

private:
    std::unique_ptr<Ui::PPPRALogoutDialog> ui;
};
