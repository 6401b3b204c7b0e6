#pragma once

#include <memory>

#include <QDialog>
#include <QString>

namespace Ui { class LocalLoginDialog; }

// A local login form (user name and password) whose buttons do nothing;
// built at start-up, never shown in this build.
class LocalLoginDialog : public QDialog
{
    Q_OBJECT

public:
    explicit LocalLoginDialog(QWidget* parent = nullptr);
    ~LocalLoginDialog() override;

    void SwitchLanguage();

private:
    std::unique_ptr<Ui::LocalLoginDialog> ui;
};
