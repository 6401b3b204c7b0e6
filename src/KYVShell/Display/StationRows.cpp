#include "StationRows.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <QCoreApplication>

#include "Geodesy.h"

namespace {

QString Translate(const char* text)
{
    return QCoreApplication::translate("DisplayWidget", text);
}

} // namespace

TableRows BaseStationRows(const StationInfoMsg::BaseStationInfoResponse& answer)
{
    TableRows rows;
    rows.reserve(answer.base_station_info_size());
    for (const StationInfoMsg::BaseStationInfo& base : answer.base_station_info()) {
        const StationInfoMsg::BLH& blh = base.base_station_blh();
        rows.append({
            QString::fromStdString(base.access_point()),
            QString::fromStdString(base.diff_format()),
            RateText(static_cast<int>(base.recv_speed())),
            DataSizeText(static_cast<double>(base.cumulative_data())),
            OnlineStatusText(static_cast<int>(base.online_status())),
            DurationText(static_cast<int>(base.cumulative_time())),
            DegreeText(blh.b()),
            DegreeText(blh.l()),
            HeightText(blh.h()),
            QString::number(static_cast<int>(base.rover_station_num())),
            QString::fromStdString(base.online_time()),
            QString::fromStdString(base.offline_time()),
            QString::fromStdString(base.ip()),
            QString::number(static_cast<int>(base.port())),
            QString::number(static_cast<int>(base.id())),
        });
    }
    return rows;
}

TableRows RoverStationRows(const StationInfoMsg::RoverStationInfoResponse& answer)
{
    TableRows rows;
    rows.reserve(answer.rover_station_info_size());
    for (const StationInfoMsg::RoverStationInfo& rover : answer.rover_station_info()) {
        const StationInfoMsg::BLH& base = rover.base_station_blh();
        const StationInfoMsg::BLH& own = rover.rover_station_blh();
        rows.append({
            QString::fromStdString(rover.rover_station_name()),
            QString::fromStdString(rover.access_point()),
            QString::fromStdString(rover.station_name()),
            RateText(static_cast<int>(rover.send_speed())),
            DataSizeText(static_cast<double>(rover.cumulative_data())),
            QString::fromStdString(rover.online_time()),
            DurationText(static_cast<int>(rover.cumulative_time())),
            SolutionStatusText(rover.gps_status()),
            QString::number(rover.used_sat_num()),
            QString::number(rover.diff_time(), 'g', 6),
            DegreeText(base.b()),
            DegreeText(base.l()),
            HeightText(base.h()),
            DegreeText(own.b()),
            DegreeText(own.l()),
            HeightText(own.h()),
            QString::fromStdString(rover.offline_time()),
            QString::fromStdString(rover.ip()),
            QString::number(static_cast<int>(rover.port())),
            QString::number(static_cast<int>(rover.id())),
            GpsTimeText(rover.gps_time()),
            DistanceText(base.b(), base.l(), own.b(), own.l()),
            SpeedText(rover.speed()),
        });
    }
    return rows;
}

// Each entry makes one row; its cells stay empty.
TableRows UpdClientRows(const UpdClientInfoMsg::ClientInfoResponse& answer)
{
    return TableRows(answer.client_info_size());
}

// Each entry makes one row; its cells stay empty.
TableRows PPPRAStationRows(const PPPRAInfoMsg::PPPRAStationInfoResponse& answer)
{
    return TableRows(answer.client_info_size());
}

// Each entry makes one row; its cells stay empty.
TableRows PPPRAUserRows(const PPPRAInfoMsg::PPPRAUserInfoResponse& answer)
{
    return TableRows(answer.user_info_size());
}

TableRows UserRows(const UserOpMsg::PageOfUserInfoResponse& answer)
{
    TableRows rows;
    rows.reserve(answer.user_info_size());
    for (const UserOpMsg::UserInfo& user : answer.user_info())
        rows.append(UserRowTexts(user));
    return rows;
}

QStringList UserRowTexts(const UserOpMsg::UserInfo& user)
{
    const QString role = user.user_role() == UserOpMsg::USER_ROLE_SUPER
        ? Translate(QT_TRANSLATE_NOOP("DisplayWidget", "超级用户"))
        : Translate(QT_TRANSLATE_NOOP("DisplayWidget", "普通用户"));
    const QString expiry = user.expiredate_time().empty()
        ? Translate(QT_TRANSLATE_NOOP("DisplayWidget", "未激活"))
        : QString::fromStdString(user.expiredate_time());
    return {
        role,
        QString::fromStdString(user.user_name()),
        PasswordMask(user.user_password()),
        QString::fromStdString(user.register_time()),
        QString::fromStdString(user.contact_person()),
        QString::fromStdString(user.contact_phone()),
        QString::fromStdString(user.mail()),
        QString::fromStdString(user.qq()),
        QString::fromStdString(user.company()),
        QString::number(static_cast<int>(user.id())),
        expiry,
    };
}

QString PasswordMask(const std::string& password)
{
    return password.empty() ? QString() : QStringLiteral("******");
}

QString DegreeText(double degrees)
{
    char text[32];
    FormatDegreeToDms(degrees, text, sizeof(text));
    return QString::fromUtf8(text);
}

QString HeightText(double metres)
{
    // Qt's formatting sizes the text itself: a height of any magnitude is written whole.
    return QString::asprintf("%0.6lf", metres);
}

QString GpsTimeText(const StationInfoMsg::GpsTime& time)
{
    return QStringLiteral("%1-%2-%3 %4:%5:%6")
        .arg(time.year())
        .arg(time.month())
        .arg(time.day())
        .arg(time.hour())
        .arg(time.minute())
        .arg(QString::number(time.second(), 'g', 6));
}

QString DistanceText(double baseB, double baseL, double roverB, double roverL)
{
    const double toRadians = 0.01745329252;
    const double bb = baseB * toRadians;
    const double lb = baseL * toRadians;
    const double br = roverB * toRadians;
    const double lr = roverL * toRadians;
    // Rounding can put equal positions a hair above 1, where acos has no value.
    const double cosine = std::sin(bb) * std::sin(br) + std::cos(bb) * std::cos(br) * std::cos(lb - lr);
    const double metres = std::acos(std::max(-1.0, std::min(1.0, cosine))) * 6378137.0;
    return QString::number(metres / 1000, 'f', 1) + QStringLiteral(" Km");
}

QString SpeedText(double metresPerSecond)
{
    return QString::number(metresPerSecond * 3.6, 'f', 1) + QStringLiteral(" km/h");
}

QString DurationText(int seconds)
{
    const int s = seconds;
    if (s > 86400) {
        return Translate(QT_TRANSLATE_NOOP("DisplayWidget", "%1天%2时%3分%4秒"))
            .arg(static_cast<uint>(s / 86400))
            .arg(static_cast<uint>(s % 86400 / 3600))
            .arg(static_cast<uint>(s % 3600 / 60))
            .arg(static_cast<uint>(s % 60));
    }
    if (s > 3600) {
        return Translate(QT_TRANSLATE_NOOP("DisplayWidget", "%1时%2分%3秒"))
            .arg(static_cast<uint>(s / 3600))
            .arg(static_cast<uint>(s % 3600 / 60))
            .arg(static_cast<uint>(s % 60));
    }
    if (s > 60) {
        return Translate(QT_TRANSLATE_NOOP("DisplayWidget", "%1分%2秒"))
            .arg(static_cast<uint>(s / 60))
            .arg(static_cast<uint>(s % 60));
    }
    return Translate(QT_TRANSLATE_NOOP("DisplayWidget", "%1秒")).arg(static_cast<uint>(s));
}

QString DataSizeText(double bytes)
{
    char number[32];
    if (bytes / 1048576 >= 1) {
        std::snprintf(number, sizeof(number), "%0.3lf", bytes / 1048576);
        return QString::fromLatin1(number) + QStringLiteral("M");
    }
    if (bytes / 1024 >= 1) {
        std::snprintf(number, sizeof(number), "%0.3lf", bytes / 1024);
        return QString::fromLatin1(number) + QStringLiteral("KB");
    }
    std::snprintf(number, sizeof(number), "%0.0lf", bytes);
    return QString::fromLatin1(number) + QStringLiteral("B");
}

QString RateText(int bytesPerSecond)
{
    return QString::number(bytesPerSecond) + QStringLiteral("B/S");
}

QString SolutionStatusText(int state)
{
    switch (state) {
    case 0: return Translate(QT_TRANSLATE_NOOP("DisplayWidget", "无效状态"));
    case 1: return Translate(QT_TRANSLATE_NOOP("DisplayWidget", "单点解"));
    case 2:
    case 5: return Translate(QT_TRANSLATE_NOOP("DisplayWidget", "浮动解"));
    case 4: return Translate(QT_TRANSLATE_NOOP("DisplayWidget", "固定解"));
    case 21: return Translate(QT_TRANSLATE_NOOP("DisplayWidget", "PPPRTK浮动"));
    case 22: return Translate(QT_TRANSLATE_NOOP("DisplayWidget", "PPPRTK固定"));
    default: return Translate(QT_TRANSLATE_NOOP("DisplayWidget", "未知状态"));
    }
}

QString OnlineStatusText(int status)
{
    switch (status) {
    case 1: return Translate(QT_TRANSLATE_NOOP("DisplayWidget", "在线"));
    case 2: return Translate(QT_TRANSLATE_NOOP("DisplayWidget", "禁用"));
    default: return Translate(QT_TRANSLATE_NOOP("DisplayWidget", "下线"));
    }
}
