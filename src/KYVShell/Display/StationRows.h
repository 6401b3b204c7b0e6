#pragma once

// Pure functions: the texts of the display's tables. A row function reads one page answer
// and returns, per entry in order, the texts of its cells, placed by the columns of
// TableColumns.h; it touches no widget and keeps nothing. Texts pass through DisplayText.

#include <array>
#include <string>

#include <QString>
#include <QStringList>
#include <QVector>

#include "PPPRAInfoMsg.pb.h"
#include "TableColumns.h"
#include "StationInfoMsg.pb.h"
#include "UpdClientInfoMsg.pb.h"
#include "UserOpMsg.pb.h"

using TableRows = QVector<QStringList>;

TableRows BaseStationRows(const StationInfoMsg::BaseStationInfoResponse& answer);
TableRows RoverStationRows(const StationInfoMsg::RoverStationInfoResponse& answer);
TableRows UpdClientRows(const UpdClientInfoMsg::ClientInfoResponse& answer);
TableRows PPPRAStationRows(const PPPRAInfoMsg::PPPRAStationInfoResponse& answer);
TableRows PPPRAUserRows(const PPPRAInfoMsg::PPPRAUserInfoResponse& answer);
TableRows UserRows(const UserOpMsg::PageOfUserInfoResponse& answer);

// The cells of one caster account. The password cell shows a mask only; the role,
// password and received expiry travel beside the row (DisplayWidget keeps them).
QStringList UserRowTexts(const UserOpMsg::UserInfo& user);
// "******" for a password, nothing for none.
QString PasswordMask(const std::string& password);
// D°MM'S.SSSSSS" of a latitude or longitude (Geodesy.h), empty when it has no text.
QString DegreeText(double degrees);
// A height in metres, six decimals, as printf writes "%0.6lf".
QString HeightText(double metres);
// One number as the C library's printf writes it with a format of one double conversion
// ("%0.2f"), rounding and sign of zero included; the text is as long as the number needs.
QString PrintfText(const char* format, double value);
// year-month-day hour:minute:second, no leading zeros, the second with 6 significant digits.
QString GpsTimeText(const StationInfoMsg::GpsTime& time);
// Great-circle distance from base to rover on the equatorial radius, "96.4 Km".
QString DistanceText(double baseB, double baseL, double roverB, double roverL);
// Metres per second as kilometres per hour, "36.0 km/h".
QString SpeedText(double metresPerSecond);

// "%1天%2时%3分%4秒" down to "%1秒"; a negative value is shown as the unsigned number.
QString DurationText(int seconds);
// Bytes as "B", "KB" (from 1024) or "M" (from 1048576), three decimals above bytes.
QString DataSizeText(double bytes);
// Bytes per second as a signed decimal followed by "B/S".
QString RateText(int bytesPerSecond);
// The rover's solution state.
QString SolutionStatusText(int state);
// The base station's online state: 1 "在线", 2 "禁用", anything else "下线". The context
// menu compares the state column against these same texts.
QString OnlineStatusText(int status);

// ---- UPD client, PPP-RTK station and PPP-RTK user pages ----

// The numbers behind columns UPD_COL_B to UPD_COL_DU at full precision: latitude and longitude in degrees
// and the height, converted from the earth-centred client_blh; client_vblh b, l, h; then
// client_dneu n, e, u. The cells show them to six significant digits.
using UpdClientNumbers = std::array<double, 9>;
// UpdClientRows, and one entry of numbers per row.
TableRows UpdClientRows(const UpdClientInfoMsg::ClientInfoResponse& answer, QVector<UpdClientNumbers>* numbers);
// "NTRIP" for protocol 0, "TCP" for any other; back: "NTRIP" 0, "TCP" 1, any other text 0.
QString UpdLoginProtocolText(int protocol);
int UpdLoginProtocolFromText(const QString& text);

// "断开" when offline, else by the solution state: 0 "单点", 1 "浮动", 2 "固定", others empty.
// The map compares the state column against these same texts.
QString PPPRAStationStateText(bool online, int solutionState);
// The fixed PRNs, "+", the used PRNs that are not fixed: "G<prn> " for 1-32, "C<prn> " for
// 41-75, nothing for any other. Each list is read up to its count, the field's size and 32.
QString PPPRASatelliteText(const PPPRAInfoMsg::PPPRAStationInfo& station);
