/*
 * Maps a skin index to a compiled-in style sheet and installs it on the application; also builds
 * the path of the English translation.
 */
#include "Skin.h"

#include <QApplication>
#include <QFile>

QString SkinResourcePath(int skinIndex)
{
    switch (skinIndex) {
    case 1:
        return QStringLiteral(":/Resources/default_black.qss");
    case 2:
        return QStringLiteral(":/Resources/default_blue.qss");
    default:
        return QStringLiteral(":/Resources/default.qss");
    }
}

bool LoadSkinStyleSheet(int skinIndex)
{
    QFile file(SkinResourcePath(skinIndex));
    if (!file.open(QFile::ReadOnly)) {
        return false;
    }
    // Replaces the application's whole style sheet, so no rule of the previous skin remains.
    qApp->setStyleSheet(QString::fromLatin1(file.readAll()));
    file.close();
    return true;
}

QString EnglishTranslationPath(const QString& appDir)
{
    return appDir + QStringLiteral("/orvane_en.qm");
}
