#pragma once

// Process-wide settings of the client's start-up that the tests make as well.

// Numbers in the C library's texts (printf, strtod) always read as in the "C" locale:
// Qt's application object sets the C library's locale from the environment, and a
// decimal comma would change the tables' texts and the positions the map reads back
// from them. Call once the application object exists, before any other thread starts:
// setlocale is not safe while another thread formats numbers.
void SetUpProcessLocale();
