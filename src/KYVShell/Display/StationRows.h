#pragma once

// Pure functions: the texts of the display's tables. A row function reads one page answer
// and returns, per entry in order, the texts of its cells (column 0 first); it touches no
// widget and keeps nothing. Texts pass through the "DisplayWidget" translation context.

#include <string>

#include <QString>
#include <QStringList>
#include <QVector>

#include "PPPRAInfoMsg.pb.h"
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
// A height in metres, six decimals.
QString HeightText(double metres);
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
