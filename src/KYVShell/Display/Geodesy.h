#pragma once

// Angle texts of the station tables. No Qt.

// Splits decimal degrees into degrees, minutes and seconds, all carrying the sign of the
// value. A hair below a whole degree or minute counts as the whole one. False, with all
// three 0, when the value is not finite or its degrees do not fit an int.
bool SplitDegreeToDms(double degrees, int& d, int& m, double& s);

// Writes D°MM'S.SSSSSS" (UTF-8 degree sign), with a leading '-' for a negative value, into
// buffer, zero-filled first and never written beyond length bytes (the text is cut to
// length - 1). A value that SplitDegreeToDms refuses leaves the buffer empty.
void FormatDegreeToDms(double degrees, char* buffer, int length);
