#include "AboutSoftDialog.h"

#include "ui_AboutSoftDialog.h"

AboutSoftDialog::AboutSoftDialog(QWidget* parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::AboutSoftDialog>())
{
    ui->setupUi(this);
    setModal(true);
    setWindowTitle(tr("关于软件"));
    setFixedSize(size());
    const QSize logoSize = ui->m_LogoLabel->size();
    m_ChineseLogo = QPixmap(":/Resources/about_logo_cn.png")
                        .scaled(logoSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    m_EnglishLogo = QPixmap(":/Resources/about_logo_en.png")
                        .scaled(logoSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

AboutSoftDialog::~AboutSoftDialog() = default;

void AboutSoftDialog::SetClientVersion(QString version)
{
    ui->m_ClientNumLabel->setText(version);
}

void AboutSoftDialog::SetServerVersion(QString version)
{
    ui->m_ServerNumLabel->setText(version);
}

void AboutSoftDialog::ShowLanguageLogo(bool english)
{
    ui->m_LogoLabel->setPixmap(english ? m_EnglishLogo : m_ChineseLogo);
}

void AboutSoftDialog::SwitchLanguage(QString)
{
    // Re-texting empties both version numbers; the window refills them on demand.
    ui->retranslateUi(this);
    ui->m_ClientNumLabel->clear();
    ui->m_ServerNumLabel->clear();
    setWindowTitle(tr("关于软件"));
}
