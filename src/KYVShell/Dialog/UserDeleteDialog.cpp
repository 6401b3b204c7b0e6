/*
 * Shows a yes/no box whose buttons call accept and reject, so exec() returns Accepted only for
 * yes. SwitchLanguage also restores the translated title.
 */
#include "UserDeleteDialog.h"

#include "ui_UserDeleteDialog.h"

UserDeleteDialog::UserDeleteDialog(QWidget* parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::UserDeleteDialog>())
{
    ui->setupUi(this);
    setModal(true);
    setWindowTitle(tr("删除用户"));
    setFixedSize(size());
    connect(ui->m_DelUserYesBtn, SIGNAL(clicked()), this, SLOT(accept()));
    connect(ui->m_DelUserNoBtn, SIGNAL(clicked()), this, SLOT(reject()));
}

UserDeleteDialog::~UserDeleteDialog() = default;

void UserDeleteDialog::SwitchLanguage(QString)
{
    ui->retranslateUi(this);
    setWindowTitle(tr("删除用户"));
}
