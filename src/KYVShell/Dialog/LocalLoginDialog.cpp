/*
 * Builds the local login form from its generated UI as a modal dialog of fixed size, and applies
 * its texts and title again when the language changes.
 */
#include "LocalLoginDialog.h"

#include "ui_LocalLoginDialog.h"

LocalLoginDialog::LocalLoginDialog(QWidget* parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::LocalLoginDialog>())
{
    ui->setupUi(this);
    setModal(true);
    setWindowTitle(tr("本地登录"));
    setFixedSize(size());
}

LocalLoginDialog::~LocalLoginDialog() = default;

void LocalLoginDialog::SwitchLanguage()
{
    ui->retranslateUi(this);
    setWindowTitle(tr("本地登录"));
}
