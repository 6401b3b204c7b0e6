#pragma once

#include <memory>

#include <QDialog>
#include <QString>

namespace Ui { class RestartServerDialog; }

// Asks whether the caster service is to be restarted.
class RestartServerDialog : public QDialog
{
    Q_OBJECT

public:
    explicit RestartServerDialog(QWidget* parent = nullptr);
    ~RestartServerDialog() override;

    void SwitchLanguage(QString language);

signals:
    void RestartServiceSignal();

private:
    std::unique_ptr<Ui::RestartServerDialog> ui;
};
