#pragma once

// Earth-centred coordinates to latitude, longitude and height, and the angle texts of the
// station tables. No Qt.

// Earth-centred, earth-fixed coordinates in metres.
struct EcefPosition
{
    EcefPosition(double x, double y, double z) : x(x), y(y), z(z) {}
    double x;
    double y;
    double z;
};

// Latitude b and longitude l in radians, height h above the ellipsoid in metres.
struct GeodeticPosition
{
    GeodeticPosition(double b, double l, double h) : b(b), l(l), h(h) {}
    double b;
    double l;
    double h;
};

// Iterative conversion on the client's ellipsoid (a = 6378137 m, f = 0.0033528106647429845).
// The longitude is atan2(y, x); a point on the polar axis gives latitude +-90 degrees by the
// sign of z; the origin gives (0, 0, -6378137). Always returns: the iteration stops after a
// fixed number of rounds with its last values where the tolerances are never met.
GeodeticPosition XYZToBLH(const EcefPosition& xyz);
double RadToDeg(double radians);

// Splits decimal degrees into degrees, minutes and seconds, all carrying the sign of the
// value. A hair below a whole degree or minute counts as the whole one. False, with all
// three 0, when the value is not finite or its degrees do not fit an int.
bool SplitDegreeToDms(double degrees, int& d, int& m, double& s);

// Writes D°MM'S.SSSSSS" (UTF-8 degree sign), with a leading '-' for a negative value, into
// buffer, zero-filled first and never written beyond length bytes (the text is cut to
// length - 1). A value that SplitDegreeToDms refuses leaves the buffer empty.
void FormatDegreeToDms(double degrees, char* buffer, int length);
