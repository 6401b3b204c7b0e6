#pragma once

// Numbers typed into the management dialogs' forms. A text is taken only when
// all of it reads as the number: a port of "8080abc" or a coordinate of "30,5"
// is refused instead of being cut to the number it starts with.

#include <QString>

// The box texts of a refused number, translated in the context of the dialog
// that shows them.
extern const char kPortNotWholeText[];     // "端口号必须是0到65535之间的整数"
extern const char kCoordinateNotNumberText[]; // "坐标必须是数字"

// A whole number from 0 to 65535.
bool ReadPort(const QString& text, int* port);
// Empty gives 0; anything else must read whole as a finite number in the C
// locale (a full stop, exponent allowed).
bool ReadCoordinate(const QString& text, double* value);
