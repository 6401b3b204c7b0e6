#pragma once
// A skin's style sheet read from the source tree (ORVANE_SOURCE_DIR, given by the
// test's build); empty when the file cannot be read.

#include <QFile>
#include <QString>

inline QString SkinText(const QString& file)
{
    QFile skin(QStringLiteral(ORVANE_SOURCE_DIR "/resources/") + file);
    return skin.open(QIODevice::ReadOnly) ? QString::fromUtf8(skin.readAll()) : QString();
}
