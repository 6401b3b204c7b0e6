/*
 * Checks typed port and coordinate texts; each reader writes its output only on success, so a
 * refused text leaves the caller's value untouched.
 */
#include "DialogNumbers.h"

#include <cmath>

const char kPortNotWholeText[] = "端口号必须是0到65535之间的整数";
const char kCoordinateNotNumberText[] = "坐标必须是数字";

bool ReadPort(const QString& text, int* port)
{
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    if (!ok || value < 0 || value > 65535)
        return false;
    *port = value;
    return true;
}

bool ReadCoordinate(const QString& text, double* value)
{
    if (text.isEmpty()) {
        *value = 0;
        return true;
    }
    bool ok = false;
    const double number = text.toDouble(&ok);
    // Texts such as "inf" or "nan" read as numbers but are refused here.
    if (!ok || !std::isfinite(number))
        return false;
    *value = number;
    return true;
}
