#pragma once

// The UPD station form that the register and modify dialogs share: the same
// widgets under the same names, read into a ClientInfo the same way.

#include <QString>

#include "UpdClientInfoMsg.pb.h"

class QComboBox;
class QLineEdit;
class QWidget;

struct UpdStationFields
{
    QLineEdit* name;
    QLineEdit* antenna;
    QComboBox* loginMode;
    QComboBox* dataType;
    QLineEdit* ip;
    QLineEdit* port;
    QLineEdit* user;
    QLineEdit* password;
    QLineEdit* sourceList;
    QLineEdit* coordinates[9];  // B, L, H, VB, VL, VH, DN, DE, DU

    template <typename Form>
    static UpdStationFields Of(Form& ui)
    {
        return {ui.m_stationNameEdit, ui.m_antNameEdit, ui.m_loginModeComboBox, ui.m_dataTypeComboBox,
                ui.m_stationIpEdit, ui.m_stationPortEdit, ui.m_userNameEdit, ui.m_userPwdEdit,
                ui.m_sourceListEdit,
                {ui.m_stationBEdit, ui.m_stationLEdit, ui.m_stationHEdit, ui.m_stationVBEdit, ui.m_stationVLEdit,
                 ui.m_stationVHEdit, ui.m_stationDNEdit, ui.m_stationDEEdit, ui.m_stationDUEdit}};
    }
};

// Adds the login-mode and data-type items, through the dialog's translation.
void AddStationComboItems(const UpdStationFields& fields, const char* context);

// Checks the form and reads it into info. On a missing required field or a
// number that does not read whole, shows the dialog's "Warning" box (texts
// translated in context) and returns false.
bool ReadStationForm(const UpdStationFields& fields, QWidget* dialog, const char* context,
                     UpdClientInfoMsg::ClientInfo* info);

// Shows a station; every double as the shortest text that reads back exactly.
void FillStationForm(const UpdStationFields& fields, const UpdClientInfoMsg::ClientInfo& info);
