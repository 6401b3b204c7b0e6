#pragma once

#include <memory>

#include <QDialog>
#include <QString>

namespace Ui { class UserDeleteDialog; }

// Yes/no confirmation of a user deletion, run with exec().
class UserDeleteDialog : public QDialog
{
    Q_OBJECT

public:
    explicit UserDeleteDialog(QWidget* parent = nullptr);
    ~UserDeleteDialog() override;

    void SwitchLanguage(QString language);

private:
    std::unique_ptr<Ui::UserDeleteDialog> ui;
};
