#pragma once
// The main window's own title bar: logo and name on the left; skin menu,
// minimise, maximise and close buttons on the right. Dragging it moves the
// window, a double click toggles the maximised geometry. It acts on the window
// only through its four signals.

#include <QPoint>
#include <QString>
#include <QWidget>

class QLabel;
class QMenu;
class QPushButton;

class LogoWidget : public QWidget
{
    Q_OBJECT

public:
    explicit LogoWidget(QWidget* parent);

    // Loads the image at path as the button's icon, shown at 8 by 8 pixels.
    void SetButtonIcon(QPushButton* button, QString path);
    // The maximise button, whose icon the window swaps on each toggle.
    QPushButton* GetMaxButton();
    // Re-texts the skin menu through whichever translator is installed.
    void SwitchLanguage(QString language);

signals:
    void ShowMin();
    void ShowMax();
    void CloseWidget();
    void ChangeSkinSignal(int skin);

public slots:
    void LoadGraySkinSlot();
    void LoadBlackSkinSlot();
    void LoadBlueSkinSlot();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void InitWidgets();
    void InitSkinMenu();
    void InitLayout();
    void InitObjectNames();

    QPoint m_PressPos;
    bool m_Dragging = false;
    // The window moved by a drag: the parent, looked up on the first drag.
    QWidget* m_DragWindow = nullptr;

    QLabel* m_LogoLabel = nullptr;
    QLabel* m_TitleLabel = nullptr;
    QPushButton* m_MaxButton = nullptr;
    QPushButton* m_MinButton = nullptr;
    QPushButton* m_CloseButton = nullptr;
    QPushButton* m_SkinButton = nullptr;
    QMenu* m_SkinMenu = nullptr;
    QAction* m_GraySkinAction = nullptr;
    QAction* m_BlackSkinAction = nullptr;
    QAction* m_BlueSkinAction = nullptr;
};
