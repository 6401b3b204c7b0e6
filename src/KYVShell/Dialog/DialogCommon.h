#pragma once

// Rules that several management dialogs share.

#include <string>

#include <QDate>
#include <QDateTime>
#include <QString>

#include "UserOpMsg.pb.h"

class QComboBox;

// ---- Caster user accounts ----
// Every user-type choice lists base user, rover user and administrator, in this
// order, and every role choice common user then super user; the index alone
// decides the value that is sent.
UserOpMsg::USER_TYPE UserTypeOfIndex(int index);
// The choice that shows a user type, or -1 for a type no choice lists.
int UserTypeIndexOf(int userType);
UserOpMsg::USER_ROLE UserRoleOfIndex(int index);
// Adds the choices to an empty combo and re-texts them otherwise, through the
// translation context of the dialog that owns the combo.
void SetUserTypeItems(QComboBox* combo, const char* context);
void SetUserRoleItems(QComboBox* combo, const char* context);

// Account dates travel as text. They are written in the C locale, so the
// request is the same whatever locale the process runs under, and an expiry
// that registration sends reads back here.
QString ExpiryText(const QDate& date);                 // "2025/6/30 00:00:00"
QDate ExpiryDate(const std::string& text);             // invalid when it does not parse
QString RegisterTimeText(const QDateTime& localTime);  // "2024/03/05 14:07:09"
