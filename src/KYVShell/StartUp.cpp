#include "StartUp.h"

#include <clocale>

void SetUpProcessLocale()
{
    // Only numbers: dates, sorting and character classes keep the user's settings.
    std::setlocale(LC_NUMERIC, "C");
}
