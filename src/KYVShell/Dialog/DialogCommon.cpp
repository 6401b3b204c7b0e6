/*
 * Turns the account dialogs' combo indices into the protocol's user type and role, fills or
 * re-texts those combos through the caller's translation context, and writes account dates as
 * C-locale text. ExpiryText and ExpiryDate share one date format and time suffix, so an expiry
 * written here parses back to the same date.
 */
#include "DialogCommon.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLocale>

#include <iterator>

namespace {

const char* const kUserTypeTexts[] = {"基站用户", "移动站用户", "管理员"};
// Kept in step with kUserTypeTexts: the combo's index i sends kUserTypes[i].
const UserOpMsg::USER_TYPE kUserTypes[] = {UserOpMsg::USER_TYPE_BASE_STATION, UserOpMsg::USER_TYPE_ROVER_STATION,
                                           UserOpMsg::USER_TYPE_ADMINISTRATOR};
const char* const kUserRoleTexts[] = {"普通用户", "超级用户"};

// The date part of an expiry; the date editors show it the same way.
const char kExpiryDateFormat[] = "yyyy/M/d";
const char kExpiryTime[] = " 00:00:00";

template <size_t N>
void SetItems(QComboBox* combo, const char* context, const char* const (&texts)[N])
{
    // A combo that already has items is re-texted by position, so its items and current choice
    // stay.
    const bool fill = combo->count() == 0;
    for (size_t i = 0; i < N; ++i) {
        const QString text = QCoreApplication::translate(context, texts[i]);
        if (fill)
            combo->addItem(text);
        else
            combo->setItemText(int(i), text);
    }
}

} // namespace

UserOpMsg::USER_TYPE UserTypeOfIndex(int index)
{
    if (index < 0 || index >= int(std::size(kUserTypes)))
        return UserOpMsg::USER_TYPE_UNKNOWN;
    return kUserTypes[index];
}

int UserTypeIndexOf(int userType)
{
    for (int i = 0; i < int(std::size(kUserTypes)); ++i) {
        if (kUserTypes[i] == userType)
            return i;
    }
    return -1;
}

UserOpMsg::USER_ROLE UserRoleOfIndex(int index)
{
    // Any index but 1, -1 included, gives the common role.
    return index == 1 ? UserOpMsg::USER_ROLE_SUPER : UserOpMsg::USER_ROLE_COMMON;
}

void SetUserTypeItems(QComboBox* combo, const char* context)
{
    SetItems(combo, context, kUserTypeTexts);
}

void SetUserRoleItems(QComboBox* combo, const char* context)
{
    SetItems(combo, context, kUserRoleTexts);
}

QString ExpiryText(const QDate& date)
{
    return QLocale::c().toString(date, kExpiryDateFormat) + kExpiryTime;
}

QDate ExpiryDate(const std::string& text)
{
    QString date = QString::fromStdString(text);
    // Drops the time suffix, e.g. "2025/6/30 00:00:00" leaves "2025/6/30" for the date format.
    date.remove(kExpiryTime);
    return QLocale::c().toDate(date, kExpiryDateFormat);
}

QString RegisterTimeText(const QDateTime& localTime)
{
    return QLocale::c().toString(localTime, "yyyy/MM/dd hh:mm:ss");
}
