/*
 * Builds the window's title bar and turns clicks and drags on it into signals or moves of its
 * parent. The constructor creates the children first, then lays them out, names them for the skins
 * and only then loads icons, since each step uses widgets made by the one before. Buttons re-emit
 * their clicks as the bar's signals, and the skin actions become ChangeSkinSignal with an index.
 */
#include "LogoWidget.h"

#include <QAction>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>

LogoWidget::LogoWidget(QWidget* parent)
    : QWidget(parent)
    , m_PressPos(0, 0)
{
    InitWidgets();
    InitLayout();
    InitObjectNames();

    SetButtonIcon(m_CloseButton, ":/Resources/sysbutton/close_button.png");
    SetButtonIcon(m_MinButton, ":/Resources/sysbutton/min_button.png");
    SetButtonIcon(m_MaxButton, ":/Resources/sysbutton/not_max_button.png");
    // SetButtonIcon sets 8 by 8, so the skin button's larger size below must come after this call,
    // or it would be overwritten.
    SetButtonIcon(m_SkinButton, ":/Resources/sysbutton/skin_button.png");
    // Only the three window buttons show their icons small.
    m_SkinButton->setIconSize(QSize(24, 24));

    m_LogoLabel->setPixmap(QPixmap(":/Resources/logo.PNG"));
}

void LogoWidget::InitWidgets()
{
    m_Dragging = false;

    m_LogoLabel = new QLabel(this);
    m_TitleLabel = new QLabel(tr("Orvane"), this);

    m_MaxButton = new QPushButton(this);
    m_MinButton = new QPushButton(this);
    m_CloseButton = new QPushButton(this);
    m_SkinButton = new QPushButton(this);

    // The menu and its actions must exist before the connects below, which use the actions as
    // senders.
    InitSkinMenu();
    m_SkinButton->setMenu(m_SkinMenu);

    connect(m_MinButton, SIGNAL(clicked()), this, SIGNAL(ShowMin()));
    connect(m_MaxButton, SIGNAL(clicked()), this, SIGNAL(ShowMax()));
    connect(m_CloseButton, SIGNAL(clicked()), this, SIGNAL(CloseWidget()));
    connect(m_GraySkinAction, SIGNAL(triggered()), this, SLOT(LoadGraySkinSlot()));
    connect(m_BlackSkinAction, SIGNAL(triggered()), this, SLOT(LoadBlackSkinSlot()));
    connect(m_BlueSkinAction, SIGNAL(triggered()), this, SLOT(LoadBlueSkinSlot()));

    setFixedHeight(40);
}

void LogoWidget::InitSkinMenu()
{
    m_SkinMenu = new QMenu(this);
    m_GraySkinAction = m_SkinMenu->addAction(tr("灰"));
    m_BlackSkinAction = m_SkinMenu->addAction(tr("黑"));
    m_BlueSkinAction = m_SkinMenu->addAction(tr("蓝"));
}

void LogoWidget::InitLayout()
{
    auto* buttonLayout = new QHBoxLayout;
    buttonLayout->addWidget(m_SkinButton);
    buttonLayout->addWidget(m_MinButton);
    buttonLayout->addWidget(m_MaxButton);
    buttonLayout->addWidget(m_CloseButton);
    buttonLayout->setSpacing(0);

    auto* logoLayout = new QHBoxLayout;
    logoLayout->addWidget(m_LogoLabel);
    logoLayout->addWidget(m_TitleLabel);

    // Given this as parent, the grid becomes the bar's layout; zero margins let the logo and the
    // buttons reach the bar's edges.
    auto* gridLayout = new QGridLayout(this);
    gridLayout->addLayout(logoLayout, 0, 0, Qt::AlignLeft);
    gridLayout->addLayout(buttonLayout, 0, 1, Qt::AlignRight | Qt::AlignTop);
    gridLayout->setContentsMargins(0, 0, 0, 0);
}

void LogoWidget::InitObjectNames()
{
    // The skins select on these names; the translation maps each to itself.
    m_CloseButton->setObjectName(tr("CloseButton"));
    m_MaxButton->setObjectName(tr("MaxButton"));
    m_MinButton->setObjectName(tr("MinButton"));
    m_SkinButton->setObjectName(tr("SkinButton"));
    m_LogoLabel->setObjectName(tr("LogoWidgetLabel"));
    m_TitleLabel->setObjectName(tr("LogoTitleLabel"));
}

void LogoWidget::SetButtonIcon(QPushButton* button, QString path)
{
    if (button == nullptr) {
        return;
    }
    button->setIcon(QIcon(QPixmap(path)));
    button->setIconSize(QSize(8, 8));
}

QPushButton* LogoWidget::GetMaxButton()
{
    return m_MaxButton;
}

void LogoWidget::SwitchLanguage(QString language)
{
    Q_UNUSED(language);
    m_GraySkinAction->setText(tr("灰"));
    m_BlackSkinAction->setText(tr("黑"));
    m_BlueSkinAction->setText(tr("蓝"));
    // The title is set without tr, so it reads the same in every language; the language argument
    // is unused, and the installed translator decides the menu texts.
    m_TitleLabel->setText(QStringLiteral("Orvane"));
    m_TitleLabel->setObjectName(tr("LogoTitleLabel"));
}

void LogoWidget::LoadGraySkinSlot()
{
    // The indexes follow the menu order: gray 0, black 1, blue 2.
    emit ChangeSkinSignal(0);
}

void LogoWidget::LoadBlackSkinSlot()
{
    emit ChangeSkinSignal(1);
}

void LogoWidget::LoadBlueSkinSlot()
{
    emit ChangeSkinSignal(2);
}

void LogoWidget::mousePressEvent(QMouseEvent* event)
{
    m_PressPos = event->pos();
    m_Dragging = true;
}

void LogoWidget::mouseMoveEvent(QMouseEvent* event)
{
    // buttons() must equal LeftButton exactly, so holding another button as well stops the window
    // from following.
    if (event->buttons() != Qt::LeftButton || !m_Dragging) {
        return;
    }
    if (m_DragWindow == nullptr) {
        // The parent is looked up on the first drag and kept, even if the bar is later reparented.
        m_DragWindow = parentWidget();
    }
    // Without a parent there is nothing to move. Below, event->pos() is relative to this bar,
    // which moves with the window: pressed at (10,5), a move to (14,5) shifts the window 4 pixels
    // right, and the cursor is then at (10,5) in the bar again.
    if (m_DragWindow == nullptr) {
        return;
    }
    // Keep the grabbed point under the cursor.
    m_DragWindow->move(m_DragWindow->pos() + event->pos() - m_PressPos);
}

void LogoWidget::mouseReleaseEvent(QMouseEvent* event)
{
    Q_UNUSED(event);
    m_Dragging = false;
}

void LogoWidget::mouseDoubleClickEvent(QMouseEvent* event)
{
    Q_UNUSED(event);
    // A double click emits the same signal as the maximise button.
    emit ShowMax();
}
