#include "AboutSoftDialog.h"

#include <QEvent>
#include <QFontMetrics>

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
    // The server names its own version: shown as it stands, never as markup.
    ui->m_ServerNumLabel->setTextFormat(Qt::PlainText);
    // A skin or a language can change the label's font or padding: elided again then.
    ui->m_ServerNumLabel->installEventFilter(this);
}

AboutSoftDialog::~AboutSoftDialog() = default;

void AboutSoftDialog::SetClientVersion(QString version)
{
    ui->m_ClientNumLabel->setText(version);
}

void AboutSoftDialog::SetServerVersion(QString version)
{
    m_ServerVersion = version;
    ShowServerVersion();
}

void AboutSoftDialog::ShowServerVersion()
{
    QLabel* label = ui->m_ServerNumLabel;
    label->ensurePolished();
    const int width = label->contentsRect().width() - 2 * label->margin();
    label->setText(label->fontMetrics().elidedText(m_ServerVersion, Qt::ElideRight, width));
    // A tool tip is taken as rich text when it looks like markup, so it always gets the
    // version escaped inside markup; white-space:pre keeps its spaces and its one line.
    label->setToolTip(m_ServerVersion.isEmpty()
                          ? QString()
                          : "<p style=\"white-space:pre\">" + m_ServerVersion.toHtmlEscaped() + "</p>");
}

bool AboutSoftDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ui->m_ServerNumLabel && !m_ServerVersion.isEmpty()) {
        switch (event->type()) {
        case QEvent::FontChange:
        case QEvent::StyleChange:
        case QEvent::ContentsRectChange:
        case QEvent::Resize:
            ShowServerVersion();
            break;
        default:
            break;
        }
    }
    return QDialog::eventFilter(watched, event);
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
    m_ServerVersion.clear();
    ShowServerVersion();
    setWindowTitle(tr("关于软件"));
}
