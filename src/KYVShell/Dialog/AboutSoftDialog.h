#pragma once

#include <memory>

#include <QDialog>
#include <QPixmap>
#include <QString>

namespace Ui { class AboutSoftDialog; }

// Product name, a logo for the active language and the two version numbers.
class AboutSoftDialog : public QDialog
{
    Q_OBJECT

public:
    explicit AboutSoftDialog(QWidget* parent = nullptr);
    ~AboutSoftDialog() override;

    void SetClientVersion(QString version);
    void SetServerVersion(QString version);
    void ShowLanguageLogo(bool english);
    void SwitchLanguage(QString language);

private:
    QPixmap m_ChineseLogo;
    QPixmap m_EnglishLogo;
    std::unique_ptr<Ui::AboutSoftDialog> ui;
};
