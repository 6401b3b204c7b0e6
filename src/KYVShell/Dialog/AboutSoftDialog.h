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

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The server's version in its label's fixed box: elided at the end to the
    // width the label's font leaves, the whole version in its tool tip.
    void ShowServerVersion();

    QString m_ServerVersion;
    QPixmap m_ChineseLogo;
    QPixmap m_EnglishLogo;
    std::unique_ptr<Ui::AboutSoftDialog> ui;
};
