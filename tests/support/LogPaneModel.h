#pragma once
// What a log pane holds by the trimming rule, for comparing a pane's text with.

#include <QString>
#include <QStringList>

// Each entry goes on top; before it, a text of more than 100 lines loses the 80
// above its last (empty) line.
inline void LogPaneModelInsert(QString& text, const QString& entry)
{
    QStringList lines = text.split('\n');
    if (lines.size() > 100)
        lines.erase(lines.end() - 81, lines.end() - 1);
    text = entry + lines.join('\n');
}
