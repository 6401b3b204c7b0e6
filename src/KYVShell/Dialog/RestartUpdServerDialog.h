#pragma once

#include <memory>

#include <QDialog>
#include <QString>

namespace Ui { class RestartUpdServerDialog; }

// Asks whether the UPD server is to be restarted.
class RestartUpdServerDialog : public QDialog
{
    Q_OBJECT

public:
    explicit RestartUpdServerDialog(QWidget* parent = nullptr);
    ~RestartUpdServerDialog() override;


signals:
    void RestartUpdServerSignal();

private:
    std::unique_ptr<Ui::RestartUpdServerDialog> ui;
};
