#include "StationRows.h"

#include <cstdio>

#include <QCoreApplication>

namespace {

QString Translate(const char* text)
{
    return QCoreApplication::translate("DisplayWidget", text);
}

} // namespace

// Each entry makes one row; its cells stay empty.
TableRows BaseStationRows(const StationInfoMsg::BaseStationInfoResponse& answer)
{
    return TableRows(answer.base_station_info_size());
}

// Each entry makes one row; its cells stay empty.
TableRows RoverStationRows(const StationInfoMsg::RoverStationInfoResponse& answer)
{
    return TableRows(answer.rover_station_info_size());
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

// Each entry makes one row; its cells stay empty.
TableRows UserRows(const UserOpMsg::PageOfUserInfoResponse& answer)
{
    return TableRows(answer.user_info_size());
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
