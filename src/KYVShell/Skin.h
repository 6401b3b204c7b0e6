#pragma once
// The three colour skins, compiled-in style sheets chosen by index.

#include <QString>

// Resource of a skin: 0 gray (also every index other than 1 and 2), 1 black, 2 blue.
QString SkinResourcePath(int skinIndex);

// Sets the skin as the application's style sheet (its bytes taken as Latin-1).
// False, leaving the current style sheet, when the resource cannot be opened.
bool LoadSkinStyleSheet(int skinIndex);

// File name of the English translation, beside the executable.
QString EnglishTranslationPath(const QString& appDir);
