/*
 * Holds the helpers that the station register and modify dialogs share through UpdStationFields.
 * AddStationComboItems fills the two combo boxes, ReadStationForm checks the widgets and copies
 * them into a ClientInfo, and FillStationForm shows a ClientInfo in the widgets. The combo indexes
 * link these three functions, so kLoginModes and kDataTypes must keep the order that the read and
 * fill code assumes.
 */
#include "UpdStationForm.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>

#include "DialogNumbers.h"

namespace {

// ReadStationForm reads index 0 as NTRIP and any other index as TCP, and FillStationForm uses a
// received protocol number directly as the index.
const char* const kLoginModes[] = {"Ntrip", "Tcp"};
// These untranslated names are what data_type carries, so their order must match both the index
// mapping in ReadStationForm and the lookup in FillStationForm.
const char* const kDataTypes[] = {"BASE", "EPH", "SSR"};

void Warn(QWidget* dialog, const char* context, const char* text)
{
    // The title stays the untranslated word Warning; only the body text goes through translation.
    QMessageBox::warning(dialog, "Warning", QCoreApplication::translate(context, text), QMessageBox::Ok);
}

QString Shortest(double value)
{
    // Writes the shortest text that reads back as the same double, so 0.1 shows as 0.1 and not as
    // a long expansion.
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

} // namespace

void AddStationComboItems(const UpdStationFields& fields, const char* context)
{
    for (const char* mode : kLoginModes)
        fields.loginMode->addItem(QCoreApplication::translate(context, mode));
    for (const char* type : kDataTypes)
        fields.dataType->addItem(QCoreApplication::translate(context, type));
}

bool ReadStationForm(const UpdStationFields& fields, QWidget* dialog, const char* context,
                     UpdClientInfoMsg::ClientInfo* info)
{
    // Every check runs before anything is written, so info is left untouched whenever the function
    // returns false. The source list is the one text field that may stay empty.
    for (const QLineEdit* required :
         {fields.name, fields.antenna, fields.ip, fields.port, fields.user, fields.password}) {
        if (required->text().isEmpty()) {
            Warn(dialog, context, "请将信息填写完整 ! ! !");
            return false;
        }
    }
    int port = 0;
    if (!ReadPort(fields.port->text(), &port)) {
        Warn(dialog, context, kPortNotWholeText);
        return false;
    }
    // The values are filled in the order of fields.coordinates: three BLH values, three VBLH
    // values, then the N, E and U offsets.
    double values[9];
    for (int i = 0; i < 9; ++i) {
        if (!ReadCoordinate(fields.coordinates[i]->text(), &values[i])) {
            Warn(dialog, context, kCoordinateNotNumberText);
            return false;
        }
    }

    info->set_client_name(fields.name->text().toStdString());
    info->set_antenna_name(fields.antenna->text().toStdString());
    info->set_client_login_protocol(fields.loginMode->currentIndex() == 0
                                        ? UpdClientInfoMsg::UPD_CLIENT_LOGIN_PROTOCOL_NTRIP
                                        : UpdClientInfoMsg::UPD_CLIENT_LOGIN_PROTOCOL_TCP);
    const int type = fields.dataType->currentIndex();
    // The string is chosen by index and not taken from the combo text, so a translated item still
    // sends BASE, EPH or SSR.
    info->set_data_type(type == 0 ? "BASE" : type == 1 ? "EPH" : "SSR");
    info->set_client_ip(fields.ip->text().toStdString());
    info->set_client_port(port);
    info->set_user_name(fields.user->text().toStdString());
    info->set_user_pwd(fields.password->text().toStdString());
    info->set_source_list(fields.sourceList->text().toStdString());

    auto* blh = new UpdClientInfoMsg::BLH;
    blh->set_b(values[0]);
    blh->set_l(values[1]);
    blh->set_h(values[2]);
    // info takes ownership of each message allocated here.
    info->set_allocated_client_blh(blh);
    auto* vblh = new UpdClientInfoMsg::BLH;
    vblh->set_b(values[3]);
    vblh->set_l(values[4]);
    vblh->set_h(values[5]);
    info->set_allocated_client_vblh(vblh);
    auto* dneu = new UpdClientInfoMsg::DNEU;
    dneu->set_n(values[6]);
    dneu->set_e(values[7]);
    dneu->set_u(values[8]);
    info->set_allocated_client_dneu(dneu);
    return true;
}

void FillStationForm(const UpdStationFields& fields, const UpdClientInfoMsg::ClientInfo& info)
{
    fields.name->setText(QString::fromStdString(info.client_name()));
    fields.antenna->setText(QString::fromStdString(info.antenna_name()));
    const int protocol = info.client_login_protocol();
    // A protocol number other than 0 or 1 leaves no login mode selected.
    fields.loginMode->setCurrentIndex(protocol == 0 || protocol == 1 ? protocol : -1);
    // Stays -1 when data_type matches none of the three names, which clears the combo's selection.
    int type = -1;
    for (int i = 0; i < 3; ++i) {
        if (info.data_type() == kDataTypes[i]) {
            type = i;
            break;
        }
    }
    fields.dataType->setCurrentIndex(type);
    fields.ip->setText(QString::fromStdString(info.client_ip()));
    fields.port->setText(QString::number(info.client_port()));
    fields.user->setText(QString::fromStdString(info.user_name()));
    fields.password->setText(QString::fromStdString(info.user_pwd()));
    fields.sourceList->setText(QString::fromStdString(info.source_list()));
    const double values[9] = {info.client_blh().b(),  info.client_blh().l(),  info.client_blh().h(),
                              info.client_vblh().b(), info.client_vblh().l(), info.client_vblh().h(),
                              info.client_dneu().n(), info.client_dneu().e(), info.client_dneu().u()};
    for (int i = 0; i < 9; ++i)
        fields.coordinates[i]->setText(Shortest(values[i]));
}
