/*
 * Turns server answers into table rows of display text. Each *Rows function walks an answer's
 * repeated entries in order and builds one QStringList per entry, sized by EmptyCells to the
 * table's column count and filled by column constant, so a column not set stays empty. The
 * formatting helpers for degrees, heights, durations, data sizes, rates, states and satellite
 * lists are shared by these builders. UpdClientRows can also return the unrounded numbers behind
 * its six-digit cells, one entry per row.
 */
#include "StationRows.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>


#include "Geodesy.h"

namespace {

// A row of empty cells, written below by column.
QStringList EmptyCells(int columns)
{
    // Every column index below the count is then valid for row[...] assignment; without this,
    // indexing a shorter list would be out of range.
    QStringList row;
    row.reserve(columns);
    for (int column = 0; column < columns; ++column)
        row.append(QString());
    return row;
}

} // namespace

// One row per base station entry; unsigned counters are cast to int before formatting.
TableRows BaseStationRows(const StationInfoMsg::BaseStationInfoResponse& answer)
{
    TableRows rows;
    rows.reserve(answer.base_station_info_size());
    for (const StationInfoMsg::BaseStationInfo& base : answer.base_station_info()) {
        const StationInfoMsg::BLH& blh = base.base_station_blh();
        QStringList row = EmptyCells(BASE_COLUMNS);
        row[BASE_COL_NAME] = QString::fromStdString(base.access_point());
        row[BASE_COL_DIFF_FORMAT] = QString::fromStdString(base.diff_format());
        row[BASE_COL_RATE] = RateText(static_cast<int>(base.recv_speed()));
        row[BASE_COL_DATA] = DataSizeText(static_cast<double>(base.cumulative_data()));
        row[BASE_COL_STATE] = OnlineStatusText(static_cast<int>(base.online_status()));
        row[BASE_COL_DURATION] = DurationText(static_cast<int>(base.cumulative_time()));
        row[BASE_COL_B] = DegreeText(blh.b());
        row[BASE_COL_L] = DegreeText(blh.l());
        row[BASE_COL_H] = HeightText(blh.h());
        // The rover count is written as a plain integer.
        row[BASE_COL_ROVER_COUNT] = QString::number(static_cast<int>(base.rover_station_num()));
        row[BASE_COL_ONLINE_TIME] = QString::fromStdString(base.online_time());
        row[BASE_COL_OFFLINE_TIME] = QString::fromStdString(base.offline_time());
        row[BASE_COL_IP] = QString::fromStdString(base.ip());
        row[BASE_COL_PORT] = QString::number(static_cast<int>(base.port()));
        row[BASE_COL_ID] = QString::number(static_cast<int>(base.id()));
        rows.append(row);
    }
    return rows;
}

// One row per rover. The base's position and the rover's own position are both shown, and the
// distance between them is derived.
TableRows RoverStationRows(const StationInfoMsg::RoverStationInfoResponse& answer)
{
    TableRows rows;
    rows.reserve(answer.rover_station_info_size());
    for (const StationInfoMsg::RoverStationInfo& rover : answer.rover_station_info()) {
        const StationInfoMsg::BLH& base = rover.base_station_blh();
        const StationInfoMsg::BLH& own = rover.rover_station_blh();
        QStringList row = EmptyCells(ROVER_COLUMNS);
        row[ROVER_COL_NAME] = QString::fromStdString(rover.rover_station_name());
        row[ROVER_COL_MOUNT_POINT] = QString::fromStdString(rover.access_point());
        row[ROVER_COL_BASE_NAME] = QString::fromStdString(rover.station_name());
        row[ROVER_COL_RATE] = RateText(static_cast<int>(rover.send_speed()));
        row[ROVER_COL_DATA] = DataSizeText(static_cast<double>(rover.cumulative_data()));
        row[ROVER_COL_ONLINE_TIME] = QString::fromStdString(rover.online_time());
        row[ROVER_COL_DURATION] = DurationText(static_cast<int>(rover.cumulative_time()));
        row[ROVER_COL_SOLUTION] = SolutionStatusText(rover.gps_status());
        row[ROVER_COL_SATELLITES] = QString::number(rover.used_sat_num());
        // Six significant digits: 1.5 gives "1.5", 1234567 gives "1.23457e+06".
        row[ROVER_COL_DIFF_AGE] = QString::number(rover.diff_time(), 'g', 6);
        row[ROVER_COL_BASE_B] = DegreeText(base.b());
        row[ROVER_COL_BASE_L] = DegreeText(base.l());
        row[ROVER_COL_BASE_H] = HeightText(base.h());
        row[ROVER_COL_B] = DegreeText(own.b());
        row[ROVER_COL_L] = DegreeText(own.l());
        row[ROVER_COL_H] = HeightText(own.h());
        row[ROVER_COL_OFFLINE_TIME] = QString::fromStdString(rover.offline_time());
        row[ROVER_COL_IP] = QString::fromStdString(rover.ip());
        row[ROVER_COL_PORT] = QString::number(static_cast<int>(rover.port()));
        row[ROVER_COL_ID] = QString::number(static_cast<int>(rover.id()));
        row[ROVER_COL_GPS_TIME] = GpsTimeText(rover.gps_time());
        row[ROVER_COL_DISTANCE] = DistanceText(base.b(), base.l(), own.b(), own.l());
        row[ROVER_COL_SPEED] = SpeedText(rover.speed());
        rows.append(row);
    }
    return rows;
}

// Each user's row comes from UserRowTexts, so single rows and pages format alike.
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
    QStringList row = EmptyCells(USER_COLUMNS);
    // Only USER_ROLE_SUPER gets the first text; every other role gets the second.
    row[USER_COL_ROLE] = user.user_role() == UserOpMsg::USER_ROLE_SUPER
        ? DisplayText(QT_TRANSLATE_NOOP("DisplayWidget", "超级用户"))
        : DisplayText(QT_TRANSLATE_NOOP("DisplayWidget", "普通用户"));
    row[USER_COL_NAME] = QString::fromStdString(user.user_name());
    row[USER_COL_PASSWORD] = PasswordMask(user.user_password());
    row[USER_COL_REGISTER_TIME] = QString::fromStdString(user.register_time());
    row[USER_COL_CONTACT_PERSON] = QString::fromStdString(user.contact_person());
    row[USER_COL_CONTACT_PHONE] = QString::fromStdString(user.contact_phone());
    row[USER_COL_MAIL] = QString::fromStdString(user.mail());
    row[USER_COL_QQ] = QString::fromStdString(user.qq());
    row[USER_COL_COMPANY] = QString::fromStdString(user.company());
    row[USER_COL_ID] = QString::number(static_cast<int>(user.id()));
    // An empty expiry is shown as a translated placeholder instead of a blank cell.
    row[USER_COL_EXPIRY] = user.expiredate_time().empty()
        ? DisplayText(QT_TRANSLATE_NOOP("DisplayWidget", "未激活"))
        : QString::fromStdString(user.expiredate_time());
    return row;
}

// An empty password stays empty. Any other password becomes six asterisks whatever its length, so
// the cell does not show the length.
QString PasswordMask(const std::string& password)
{
    return password.empty() ? QString() : QStringLiteral("******");
}

QString DegreeText(double degrees)
{
    // FormatDegreeToDms writes into this 32-byte buffer, and the result is read as UTF-8.
    char text[32];
    FormatDegreeToDms(degrees, text, sizeof(text));
    return QString::fromUtf8(text);
}

QString HeightText(double metres)
{
    // Six decimals through printf: 12.5 gives "12.500000".
    return PrintfText("%0.6lf", metres);
}

QString PrintfText(const char* format, double value)
{
    // Measured first, so a number of any magnitude is written whole; Qt's own formatting
    // rounds ties and drops the sign of zero differently from printf.
    const int length = std::snprintf(nullptr, 0, format, value);
    // A non-positive length means snprintf wrote nothing, so an empty text is returned.
    if (length <= 0)
        return QString();
    std::vector<char> text(static_cast<std::size_t>(length) + 1);
    std::snprintf(text.data(), text.size(), format, value);
    return QString::fromLatin1(text.data(), length);
}

QString GpsTimeText(const StationInfoMsg::GpsTime& time)
{
    // The fields are not zero-padded: hour 9 and minute 5 give "9:5". The seconds use six
    // significant digits, so 12.5 gives "12.5".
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
    // Spherical law of cosines on a sphere of radius 6378137 m, with inputs in degrees. For
    // example, 0.5 degrees of latitude along one meridian is 0.0087266 rad, or 55659.7 m, shown as
    // "55.7 Km".
    const double toRadians = 0.01745329252;
    const double bb = baseB * toRadians;
    const double lb = baseL * toRadians;
    const double br = roverB * toRadians;
    const double lr = roverL * toRadians;
    // Rounding can put equal positions a hair above 1, where acos has no value.
    const double cosine = std::sin(bb) * std::sin(br) + std::cos(bb) * std::cos(br) * std::cos(lb - lr);
    const double metres = std::acos(std::max(-1.0, std::min(1.0, cosine))) * 6378137.0;
    // Kilometres with one decimal.
    return QString::number(metres / 1000, 'f', 1) + QStringLiteral(" Km");
}

QString SpeedText(double metresPerSecond)
{
    // m/s times 3.6 gives km/h: 10 m/s gives "36.0 km/h".
    return QString::number(metresPerSecond * 3.6, 'f', 1) + QStringLiteral(" km/h");
}

QString DurationText(int seconds)
{
    const int s = seconds;
    // The tests are strictly greater. 90061 s gives 1 day 1 h 1 min 1 s, while exactly 86400 falls
    // to the hours form as 24 h 0 min 0 s, and exactly 60 falls to the seconds form.
    if (s > 86400) {
        return DisplayText(QT_TRANSLATE_NOOP("DisplayWidget", "%1天%2时%3分%4秒"))
            .arg(static_cast<uint>(s / 86400))
            .arg(static_cast<uint>(s % 86400 / 3600))
            .arg(static_cast<uint>(s % 3600 / 60))
            .arg(static_cast<uint>(s % 60));
    }
    if (s > 3600) {
        return DisplayText(QT_TRANSLATE_NOOP("DisplayWidget", "%1时%2分%3秒"))
            .arg(static_cast<uint>(s / 3600))
            .arg(static_cast<uint>(s % 3600 / 60))
            .arg(static_cast<uint>(s % 60));
    }
    if (s > 60) {
        return DisplayText(QT_TRANSLATE_NOOP("DisplayWidget", "%1分%2秒"))
            .arg(static_cast<uint>(s / 60))
            .arg(static_cast<uint>(s % 60));
    }
    return DisplayText(QT_TRANSLATE_NOOP("DisplayWidget", "%1秒")).arg(static_cast<uint>(s));
}

// Over 1048576 bytes the size is shown in the "M" unit, over 1024 in "KB", each with three
// decimals; below that it is whole bytes. For example, 2097152 gives "2.000M", 1536 gives
// "1.500KB" and 1023 gives "1023B".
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
    // The rate is shown as a whole number followed by "B/S".
    return QString::number(bytesPerSecond) + QStringLiteral("B/S");
}

QString SolutionStatusText(int state)
{
    // States 2 and 5 share one text. Any value not listed, such as 3, gets the default text.
    switch (state) {
    case 0: return DisplayText(QT_TRANSLATE_NOOP("DisplayWidget", "无效状态"));
    case 1: return DisplayText(QT_TRANSLATE_NOOP("DisplayWidget", "单点解"));
    case 2:
    case 5: return DisplayText(QT_TRANSLATE_NOOP("DisplayWidget", "浮动解"));
    case 4: return DisplayText(QT_TRANSLATE_NOOP("DisplayWidget", "固定解"));
    case 21: return DisplayText(QT_TRANSLATE_NOOP("DisplayWidget", "PPPRTK浮动"));
    case 22: return DisplayText(QT_TRANSLATE_NOOP("DisplayWidget", "PPPRTK固定"));
    default: return DisplayText(QT_TRANSLATE_NOOP("DisplayWidget", "未知状态"));
    }
}

QString OnlineStatusText(int status)
{
    // Statuses 1 and 2 have their own texts; every other status, including 0, gets the third.
    switch (status) {
    case 1: return DisplayText(QT_TRANSLATE_NOOP("DisplayWidget", "在线"));
    case 2: return DisplayText(QT_TRANSLATE_NOOP("DisplayWidget", "禁用"));
    default: return DisplayText(QT_TRANSLATE_NOOP("DisplayWidget", "下线"));
    }
}

// ---- UPD client, PPP-RTK station and PPP-RTK user pages ----

namespace {

QString G6(double value)
{
    // Six significant digits: 114.0578123 gives "114.058".
    return QString::number(value, 'g', 6);
}


// Up to count entries of a PRN list, never beyond the field or 32; each PRN is its low
// 8 bits read as a signed number.
QVector<int> PrnList(const google::protobuf::RepeatedField<google::protobuf::int32>& field, int count)
{
    // A negative count gives an empty list. Keeping the low byte as signed maps 0x1FF to -1 and
    // 300 to 44.
    const int n = std::max(0, std::min({count, field.size(), 32}));
    QVector<int> prns;
    prns.reserve(n);
    for (int i = 0; i < n; ++i)
        prns.append(static_cast<int8_t>(static_cast<uint8_t>(field.Get(i) & 0xFF)));
    return prns;
}

void AppendPrn(QString& text, int prn)
{
    // PRNs 1 to 32 get the prefix G and 41 to 75 get C, with the number kept as is (45 gives "C45
    // "); any other PRN, including negatives, is skipped.
    if (prn >= 1 && prn <= 32)
        text += QLatin1Char('G') + QString::number(prn) + QLatin1Char(' ');
    else if (prn >= 41 && prn <= 75)
        text += QLatin1Char('C') + QString::number(prn) + QLatin1Char(' ');
}

} // namespace

TableRows UpdClientRows(const UpdClientInfoMsg::ClientInfoResponse& answer)
{
    // Rows only, with no numbers kept.
    return UpdClientRows(answer, nullptr);
}

TableRows UpdClientRows(const UpdClientInfoMsg::ClientInfoResponse& answer, QVector<UpdClientNumbers>* numbers)
{
    TableRows rows;
    rows.reserve(answer.client_info_size());
    // The numbers are cleared and then refilled in step with the rows, so numbers[i] belongs to
    // rows[i].
    if (numbers) {
        numbers->clear();
        numbers->reserve(answer.client_info_size());
    }
    for (const UpdClientInfoMsg::ClientInfo& client : answer.client_info()) {
        // In answers client_blh carries the earth-centred X, Y, Z.
        const UpdClientInfoMsg::BLH& xyz = client.client_blh();
        // The answer's X, Y, Z are converted to a geodetic position. B and L come back in radians
        // and are turned into degrees; the height is used as given.
        const GeodeticPosition blh = XYZToBLH(EcefPosition(xyz.b(), xyz.l(), xyz.h()));
        // These nine values follow the column order from UPD_COL_B that UpdClientRowInfo reads
        // back.
        const UpdClientNumbers values = {RadToDeg(blh.b), RadToDeg(blh.l), blh.h,
                                         client.client_vblh().b(), client.client_vblh().l(), client.client_vblh().h(),
                                         client.client_dneu().n(), client.client_dneu().e(), client.client_dneu().u()};
        QStringList row = EmptyCells(UPD_COLUMNS);
        row[UPD_COL_ID] = QString::number(client.client_id());
        row[UPD_COL_NAME] = QString::fromStdString(client.client_name());
        row[UPD_COL_DATA_TYPE] = QString::fromStdString(client.data_type());
        row[UPD_COL_LOGIN_PROTOCOL] = UpdLoginProtocolText(client.client_login_protocol());
        row[UPD_COL_IP] = QString::fromStdString(client.client_ip());
        row[UPD_COL_PORT] = QString::number(client.client_port());
        row[UPD_COL_SOURCE_LIST] = QString::fromStdString(client.source_list());
        row[UPD_COL_ACCEPT] = QString::number(client.client_accept());
        // The online flag is written as "1" or "0".
        row[UPD_COL_ONLINE] = QString(client.is_online() ? "1" : "0");
        row[UPD_COL_USER_NAME] = QString::fromStdString(client.user_name());
        for (int k = 0; k < static_cast<int>(values.size()); ++k)
            row[UPD_COL_B + k] = G6(values[k]);
        row[UPD_COL_PASSWORD] = QString::fromStdString(client.user_pwd());
        row[UPD_COL_ANTENNA] = QString::fromStdString(client.antenna_name());
        rows.append(row);
        if (numbers)
            numbers->append(values);
    }
    return rows;
}

QString UpdLoginProtocolText(int protocol)
{
    // Only the NTRIP value gives "NTRIP"; any other protocol value is shown as "TCP", and
    // UpdLoginProtocolFromText reads that back as TCP.
    return protocol == UpdClientInfoMsg::UPD_CLIENT_LOGIN_PROTOCOL_NTRIP ? QStringLiteral("NTRIP")
                                                                         : QStringLiteral("TCP");
}

int UpdLoginProtocolFromText(const QString& text)
{
    // Exact match only: "tcp" or an empty text maps to NTRIP.
    return text == QLatin1String("TCP") ? UpdClientInfoMsg::UPD_CLIENT_LOGIN_PROTOCOL_TCP
                                        : UpdClientInfoMsg::UPD_CLIENT_LOGIN_PROTOCOL_NTRIP;
}

TableRows PPPRAStationRows(const PPPRAInfoMsg::PPPRAStationInfoResponse& answer)
{
    TableRows rows;
    rows.reserve(answer.client_info_size());
    for (const PPPRAInfoMsg::PPPRAStationInfo& station : answer.client_info()) {
        const PPPRAInfoMsg::GPSTime& time = station.gps_time();
        // When the SSR or UPD state is 0, its delay cell shows "999" instead of the delay.
        const QString noDelay = QStringLiteral("999");
        QStringList row = EmptyCells(PPPRA_COLUMNS);
        row[PPPRA_COL_ID] = QString::number(station.station_id());
        row[PPPRA_COL_NAME] = QString::fromStdString(station.station_name());
        row[PPPRA_COL_ADDRESS] =
            QString::fromStdString(station.station_ip()) + " : " + QString::number(station.station_port());
        // The date and time fields are not zero-padded, and the seconds are written as an integer.
        row[PPPRA_COL_GPS_TIME] = QStringLiteral("%1-%2-%3 %4:%5:%6")
                                      .arg(time.year()).arg(time.month()).arg(time.day())
                                      .arg(time.hour()).arg(time.minute()).arg(time.second());
        row[PPPRA_COL_STATE] = PPPRAStationStateText(station.is_online(), station.slove_state());
        row[PPPRA_COL_SSR_DELAY] = station.ssr_state() != 0 ? QString::number(station.ssr_dlay()) : noDelay;
        row[PPPRA_COL_UPD_DELAY] = station.upd_state() != 0 ? QString::number(station.upd_dlay()) : noDelay;
        // Two decimals and a percent sign: 97.456 gives "97.46%".
        row[PPPRA_COL_FIX_RATE] = PrintfText("%0.2f", station.fix_precentage()) + QLatin1Char('%');
        row[PPPRA_COL_RATIO] = PrintfText("%0.2f", station.ratio());
        // Shown as fixed/used: 12 fixed out of 15 used gives "12/15".
        row[PPPRA_COL_SATELLITE_COUNTS] =
            QString::number(station.sat_fixed_num()) + QLatin1Char('/') + QString::number(station.sat_used_num());
        row[PPPRA_COL_SATELLITES] = PPPRASatelliteText(station);
        row[PPPRA_COL_PDOP] = PrintfText("%0.2f", station.pdop());
        row[PPPRA_COL_DN] = PrintfText("%0.3f", station.station_neu().n());
        row[PPPRA_COL_DE] = PrintfText("%0.3f", station.station_neu().e());
        row[PPPRA_COL_DU] = PrintfText("%0.3f", station.station_neu().u());
        row[PPPRA_COL_VX] = PrintfText("%0.3f", station.station_v_xyz().x());
        row[PPPRA_COL_VY] = PrintfText("%0.3f", station.station_v_xyz().y());
        row[PPPRA_COL_VZ] = PrintfText("%0.3f", station.station_v_xyz().z());
        row[PPPRA_COL_MX] = PrintfText("%0.3f", station.station_m_xyz().x());
        row[PPPRA_COL_MY] = PrintfText("%0.3f", station.station_m_xyz().y());
        row[PPPRA_COL_MZ] = PrintfText("%0.3f", station.station_m_xyz().z());
        // The longitude column takes l and the latitude column takes b, both written as given with
        // six significant digits and no conversion.
        row[PPPRA_COL_LONGITUDE] = G6(station.client_blh().l());
        row[PPPRA_COL_LATITUDE] = G6(station.client_blh().b());
        row[PPPRA_COL_HEIGHT] = G6(station.client_blh().h());
        rows.append(row);
    }
    return rows;
}

QString PPPRAStationStateText(bool online, int solutionState)
{
    // Offline gives the first text whatever the solution state. When online, states 0, 1 and 2
    // have texts, and any other state leaves the cell empty.
    if (!online)
        return DisplayText(QT_TRANSLATE_NOOP("DisplayWidget", "断开"));
    switch (solutionState) {
    case 0: return DisplayText(QT_TRANSLATE_NOOP("DisplayWidget", "单点"));
    case 1: return DisplayText(QT_TRANSLATE_NOOP("DisplayWidget", "浮动"));
    case 2: return DisplayText(QT_TRANSLATE_NOOP("DisplayWidget", "固定"));
    default: return QString();
    }
}

// Fixed PRNs come first, then "+", then the used PRNs that are not fixed. For example, fixed [3,
// 45] and used [3, 7, 45, 100] give "G3 C45 +G7 ", with 100 outside both ranges.
QString PPPRASatelliteText(const PPPRAInfoMsg::PPPRAStationInfo& station)
{
    const QVector<int> fixed = PrnList(station.prn_fixed_sat(), station.sat_fixed_num());
    const QVector<int> used = PrnList(station.prn_used_sat(), station.sat_used_num());
    QString text;
    for (int prn : fixed)
        AppendPrn(text, prn);
    text += QLatin1Char('+');
    for (int prn : used) {
        if (!fixed.contains(prn))
            AppendPrn(text, prn);
    }
    return text;
}

TableRows PPPRAUserRows(const PPPRAInfoMsg::PPPRAUserInfoResponse& answer)
{
    TableRows rows;
    rows.reserve(answer.user_info_size());
    for (const PPPRAInfoMsg::PPPRAUserInfo& user : answer.user_info()) {
        // Only the low 32 bits of the online time are shown.
        const int seconds = static_cast<int>(static_cast<uint32_t>(user.online_time()));
        QStringList row = EmptyCells(PPPRA_USER_COLUMNS);
        row[PPPRA_USER_COL_NAME] = QString::fromStdString(user.user_name());
        row[PPPRA_USER_COL_IP] = QString::fromStdString(user.ip());
        row[PPPRA_USER_COL_PORT] = QString::number(user.port());
        // The truncated seconds go through the same day, hour, minute and second form as the
        // station durations.
        row[PPPRA_USER_COL_DURATION] = DurationText(seconds);
        row[PPPRA_USER_COL_STATION] = QString::fromStdString(user.station_name());
        rows.append(row);
    }
    return rows;
}
