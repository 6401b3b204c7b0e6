// The UPD station, UPD parameter, PPP-RA and alarm dialogs on their own:
// checks, number reading, what they emit and their English texts.
#include <QtTest>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QThread>
#include <QTranslator>

#include <functional>
#include <memory>
#include <vector>

#include "PPPRAAddStationDialog.h"
#include "PPPRALoginDialog.h"
#include "PPPRALogoutDialog.h"
#include "UPDAlgorithmConfigDialog.h"
#include "UpdStationModifyDialog.h"
#include "UpdStationRegisterDialog.h"
#include "WarningSetDialog.h"
#include "support/ChildWidget.h"
#include "support/MessageBoxRecorder.h"
#include "support/WaitUntil.h"

using OrvaneTest::Child;

namespace {

// Finds the line edit by object name and sets its text directly, without key events. This is
// unlike QTest::keyClicks, which alarmChecks uses where a validator must see the input.
void SetText(QWidget& dialog, const char* name, const QString& text)
{
    Child<QLineEdit>(dialog, name)->setText(text);
}

// Goes through QAbstractButton, so the same helper clicks push buttons, radio buttons and check
// boxes.
void Click(QWidget& dialog, const char* name)
{
    QTest::mouseClick(Child<QAbstractButton>(dialog, name), Qt::LeftButton);
}

// These six fields are required by both the register and modify dialogs. The tests fill them with
// "x" or "1" so that only the field under test decides the outcome.
const char* const kStationRequired[] = {"m_stationNameEdit", "m_antNameEdit", "m_stationIpEdit",
                                        "m_stationPortEdit", "m_userNameEdit", "m_userPwdEdit"};
const char* const kStationCoordinates[] = {"m_stationBEdit",  "m_stationLEdit",  "m_stationHEdit",
                                           "m_stationVBEdit", "m_stationVLEdit", "m_stationVHEdit",
                                           "m_stationDNEdit", "m_stationDEEdit", "m_stationDUEdit"};
// The required fields of the PPP-RA add-station dialog. Its port edit keeps the default name
// m_PortEdit.
const char* const kAddStationRequired[] = {"m_StationNameEdit", "m_PwdEdit", "m_InnoIpEdit", "m_PortEdit"};
// The required fields of the PPP-RA login dialog. It has no coordinate edit.
const char* const kLoginRequired[] = {"m_IpEdit", "m_PortEdit", "m_UserNameEdit", "m_PwdEdit"};

// Table columns hold the form as an int, and the tests turn it back with Form(form).
enum class Form { Register, AddStation, Login };

// One of the three dialogs with typed numbers, its required fields filled; it
// counts what it emits and keeps the last port and coordinate it sent.
struct NumberForm
{
    // Owns the concrete dialog through its QDialog base, so each case can build a different class.
    std::unique_ptr<QDialog> dialog;
    // emitted counts the signals. port and coordinate stay at -1 until a signal arrives, so a
    // missing emit cannot pass as a real value.
    int emitted = 0;
    int port = -1;
    double coordinate = -1;
    // This default fits both PPP-RA dialogs; the Register case overrides it with the station
    // dialog's port edit.
    const char* portEdit = "m_PortEdit";
    // Stays null for Login, which has no coordinate. numbersReadWhole_data gives Login no
    // coordinate rows, so this null is never passed to SetText.
    const char* coordinateEdit = nullptr;
    const char* submit = nullptr;

    // The lambdas capture this, so a NumberForm must stay where it was built. The tests build it
    // in place with braces and never copy or move it.
    explicit NumberForm(Form form)
    {
        switch (form) {
        case Form::Register: {
            auto* d = new UpdStationRegisterDialog;
            dialog.reset(d);
            QObject::connect(d, &UpdStationRegisterDialog::RegisterUpdClientInfoSignal,
                             [this](UpdClientInfoMsg::ClientInfoRequest r) {
                                 ++emitted;
                                 // Reads the first client_info entry, which holds the only station
                                 // the dialog sends.
                                 port = r.client_info(0).client_port();
                                 coordinate = r.client_info(0).client_blh().b();
                             });
            for (const char* name : kStationRequired)
                SetText(*d, name, "x");
            portEdit = "m_stationPortEdit";
            coordinateEdit = "m_stationBEdit";
            submit = "m_registerButton";
            break;
        }
        case Form::AddStation: {
            auto* d = new PPPRAAddStationDialog;
            dialog.reset(d);
            QObject::connect(d, &PPPRAAddStationDialog::PPPRAAddStationInfoSignal,
                             [this](PPPRAInfoMsg::PPPRAStationRequest r) {
                                 ++emitted;
                                 port = r.client_info(0).station_port();
                                 coordinate = r.client_info(0).client_blh().b();
                             });
            for (const char* name : kAddStationRequired)
                SetText(*d, name, "x");
            coordinateEdit = "m_LatEdit";
            submit = "m_AddBtn";
            break;
        }
        case Form::Login: {
            auto* d = new PPPRALoginDialog;
            dialog.reset(d);
            // The login signal passes the port directly as an int, and the form records it without
            // any coordinate.
            QObject::connect(d, &PPPRALoginDialog::EmitPPPRALoginSignal, [this](QString, int p, QString, QString) {
                ++emitted;
                port = p;
            });
            for (const char* name : kLoginRequired)
                SetText(*d, name, "x");
            submit = "m_LoginBtn";
            break;
        }
        }
        // Every form starts with a valid port, 8080. A row that changes one other field then sees
        // only that field's effect.
        SetText(*dialog, portEdit, "8080");
    }
};

// Builds a response with ack 1. Calling mutable_upd_calculate_para creates the sub-message even
// when set changes nothing, which is what enables saving in parameterSaveWaitsForAFill.
UpdClientInfoMsg::GetUpdCalculateParaResponse ParaAnswer(std::function<void(UpdClientInfoMsg::UpdCalculatePara*)> set)
{
    UpdClientInfoMsg::GetUpdCalculateParaResponse response;
    response.set_ack_status(1);
    set(response.mutable_upd_calculate_para());
    return response;
}

} // namespace

class UpdPppraDialogsTest : public QObject
{
    Q_OBJECT

private slots:
    void requiredFields_data();
    void requiredFields();
    void numbersReadWhole_data();
    void numbersReadWhole();
    void stationFormMapping_data();
    void stationFormMapping();
    void emptyOptionalFieldsStillSendTheSubRecords();
    void modifyRoundTripKeepsFullPrecisionAndId();
    void parameterIntervalCoding_data();
    void parameterIntervalCoding();
    void parameterFill();
    void parameterSaveWaitsForAFill();
    void parameterResultBoxFromAnotherThread();
    void pppraLoginAndLogout();
    void alarmChecks_data();
    void alarmChecks();
    void alarmCacheAndEnabling();
    void englishTexts_data();
    void englishTexts();
};

void UpdPppraDialogsTest::requiredFields_data()
{
    QTest::addColumn<int>("form");
    QTest::addColumn<QString>("field");  // emptied; "" empties none but fills blanks
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    const QString stationText = QString::fromUtf8("请将信息填写完整 ! ! !");
    // Each required field gets its own row, because each dialog uses its own box title and text.
    for (const char* name : kStationRequired)
        QTest::newRow(qPrintable(QString("register %1").arg(name))) << int(Form::Register) << name << "Warning"
                                                                   << stationText;
    for (const char* name : kAddStationRequired)
        QTest::newRow(qPrintable(QString("PPP-RA station %1").arg(name)))
            << int(Form::AddStation) << name << "Information" << QString::fromUtf8("请将站点信息填写完整！！！");
    for (const char* name : kLoginRequired)
        QTest::newRow(qPrintable(QString("PPP-RA login %1").arg(name)))
            << int(Form::Login) << name << QString::fromUtf8("提示") << QString::fromUtf8("请输入完整的登录信息");
    // These rows fill every required field except the port with one space, which counts as filled.
    // Their title and text columns stay unused.
    for (Form form : {Form::Register, Form::AddStation, Form::Login})
        QTest::newRow(qPrintable(QString("blanks pass %1").arg(int(form)))) << int(form) << "" << "" << "";
}

void UpdPppraDialogsTest::requiredFields()
{
    QFETCH(int, form);
    QFETCH(QString, field);
    QFETCH(QString, title);
    QFETCH(QString, text);
    NumberForm f{Form(form)};
    // The port is skipped so it keeps "8080"; a space would fail the number check instead of the
    // required check.
    if (field.isEmpty()) {
        const auto& names = Form(form) == Form::Register     ? std::vector<const char*>(std::begin(kStationRequired), std::end(kStationRequired))
                            : Form(form) == Form::AddStation ? std::vector<const char*>(std::begin(kAddStationRequired), std::end(kAddStationRequired))
                                                             : std::vector<const char*>(std::begin(kLoginRequired), std::end(kLoginRequired));
        for (const char* name : names) {
            if (QByteArray(name) != f.portEdit)
                SetText(*f.dialog, name, " ");
        }
    } else {
        // Empties only the field named by the row; the others keep what NumberForm set.
        SetText(*f.dialog, qPrintable(field), "");
    }
    MessageBoxRecorder boxes;
    f.dialog->show();
    Click(*f.dialog, f.submit);
    if (field.isEmpty()) {
        QCOMPARE(boxes.Boxes().size(), 0);
        QCOMPARE(f.emitted, 1);
    } else {
        QCOMPARE(boxes.Boxes().size(), 1);
        QCOMPARE(boxes.Boxes()[0].title, title);
        QCOMPARE(boxes.Boxes()[0].text, text);
        QCOMPARE(f.emitted, 0);
    }
    // The dialog stays open with its fields, whatever the outcome.
    QVERIFY(f.dialog->isVisible());
    // This check is skipped when the emptied field is the port itself.
    if (field != f.portEdit)
        QCOMPARE(Child<QLineEdit>(*f.dialog, f.portEdit)->text(), QString("8080"));
}

void UpdPppraDialogsTest::numbersReadWhole_data()
{
    QTest::addColumn<int>("form");
    QTest::addColumn<bool>("isPort");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<double>("value");
    struct Row { const char* text; bool accepted; double value; };
    // "8080abc" is refused, so the whole text must be a number. 65536 is one past the largest
    // port, 65535.
    const Row ports[] = {{"8080", true, 8080}, {"0", true, 0}, {"65536", false, 0}, {"8080abc", false, 0},
                         {"abc", false, 0}};
    // An empty coordinate is accepted as 0. A comma decimal and "nan" are refused. Exponent forms
    // pass; for example, "1e3" gives 1000.
    const Row coordinates[] = {{"", true, 0}, {"30.5", true, 30.5}, {"30,5", false, 0}, {"nan", false, 0},
                               {"1e3", true, 1000}, {"1e-05", true, 1e-05}};
    const std::pair<Form, const char*> forms[] = {{Form::Register, "register"}, {Form::AddStation, "PPP-RA station"},
                                                  {Form::Login, "PPP-RA login"}};
    // Port rows run against all three forms. Coordinate rows are skipped for Login.
    for (const auto& [form, name] : forms) {
        for (const Row& r : ports)
            QTest::newRow(qPrintable(QString("%1 port \"%2\"").arg(name, r.text)))
                << int(form) << true << r.text << r.accepted << r.value;
        if (form == Form::Login)
            continue;
        for (const Row& r : coordinates)
            QTest::newRow(qPrintable(QString("%1 coordinate \"%2\"").arg(name, r.text)))
                << int(form) << false << r.text << r.accepted << r.value;
    }
}

void UpdPppraDialogsTest::numbersReadWhole()
{
    QFETCH(int, form);
    QFETCH(bool, isPort);
    QFETCH(QString, text);
    QFETCH(bool, accepted);
    QFETCH(double, value);
    NumberForm f{Form(form)};
    // Changes only the one field under test over the filled form.
    SetText(*f.dialog, isPort ? f.portEdit : f.coordinateEdit, text);
    MessageBoxRecorder boxes;
    f.dialog->show();
    Click(*f.dialog, f.submit);
    if (accepted) {
        QCOMPARE(boxes.Boxes().size(), 0);
        QCOMPARE(f.emitted, 1);
        // The port is compared as the int of the row's value; the coordinate is compared as a
        // double.
        if (isPort)
            QCOMPARE(f.port, int(value));
        else
            QCOMPARE(f.coordinate, value);
        return;
    }
    // On a refusal nothing is emitted. One box shows the field's own message under the title of
    // that dialog, and the field keeps the refused text.
    QCOMPARE(f.emitted, 0);
    QCOMPARE(boxes.Boxes().size(), 1);
    const QString expected = isPort ? QString::fromUtf8("端口号必须是0到65535之间的整数") : QString::fromUtf8("坐标必须是数字");
    QCOMPARE(boxes.Boxes()[0].text, expected);
    const QString title = Form(form) == Form::Register     ? "Warning"
                          : Form(form) == Form::AddStation ? "Information"
                                                           : QString::fromUtf8("提示");
    QCOMPARE(boxes.Boxes()[0].title, title);
    QCOMPARE(Child<QLineEdit>(*f.dialog, isPort ? f.portEdit : f.coordinateEdit)->text(), text);
}

void UpdPppraDialogsTest::stationFormMapping_data()
{
    // Login index 0 sends protocol 0 and index 1 sends protocol 1. Type indexes 0, 1 and 2 send
    // BASE, EPH and SSR.
    QTest::addColumn<bool>("modify");
    QTest::addColumn<int>("loginIndex");
    QTest::addColumn<int>("typeIndex");
    QTest::addColumn<int>("protocol");
    QTest::addColumn<QString>("dataType");
    QTest::newRow("Ntrip BASE") << false << 0 << 0 << 0 << "BASE";
    QTest::newRow("Tcp EPH") << false << 1 << 1 << 1 << "EPH";
    QTest::newRow("Ntrip SSR") << false << 0 << 2 << 0 << "SSR";
    // With no current item in either combo, the modify dialog still sends protocol 1 and SSR.
    QTest::newRow("modify, no current items") << true << -1 << -1 << 1 << "SSR";
    QTest::newRow("modify Tcp BASE") << true << 1 << 0 << 1 << "BASE";
}

void UpdPppraDialogsTest::stationFormMapping()
{
    QFETCH(bool, modify);
    QFETCH(int, loginIndex);
    QFETCH(int, typeIndex);
    QFETCH(int, protocol);
    QFETCH(QString, dataType);
    std::unique_ptr<QDialog> dialog;
    UpdClientInfoMsg::ClientInfoRequest sent;
    int emitted = 0;
    // Copies the emitted request and counts it, so the test can check that exactly one was sent.
    const auto keep = [&](UpdClientInfoMsg::ClientInfoRequest r) { sent = r; ++emitted; };
    if (modify) {
        auto* d = new UpdStationModifyDialog;
        dialog.reset(d);
        connect(d, &UpdStationModifyDialog::ModifyUpdClientInfoSignal, keep);
        // A protocol no item shows and a data type in the wrong case leave the combos empty.
        UpdClientInfoMsg::ClientInfo info;
        // Protocol value 2 and lowercase "base" match no combo item, so both combos end with index
        // -1.
        info.set_client_login_protocol(UpdClientInfoMsg::UPD_CLIENT_LOGIN_PROTOCOL(2));
        info.set_data_type("base");
        d->SetUpdClientInfo(info);
        QCOMPARE(Child<QComboBox>(*d, "m_loginModeComboBox")->currentIndex(), -1);
        QCOMPARE(Child<QComboBox>(*d, "m_dataTypeComboBox")->currentIndex(), -1);
    } else {
        auto* d = new UpdStationRegisterDialog;
        dialog.reset(d);
        connect(d, &UpdStationRegisterDialog::RegisterUpdClientInfoSignal, keep);
    }
    // Both station dialogs mask the password.
    QCOMPARE(Child<QLineEdit>(*dialog, "m_userPwdEdit")->echoMode(), QLineEdit::Password);
    for (const char* name : kStationRequired)
        SetText(*dialog, name, "1");
    // setCurrentIndex(-1) leaves the combo with no current item.
    Child<QComboBox>(*dialog, "m_loginModeComboBox")->setCurrentIndex(loginIndex);
    Child<QComboBox>(*dialog, "m_dataTypeComboBox")->setCurrentIndex(typeIndex);
    Click(*dialog, modify ? "m_ModifyButton" : "m_registerButton");
    QCOMPARE(emitted, 1);
    QCOMPARE(sent.client_info_size(), 1);
    QCOMPARE(int(sent.client_info(0).client_login_protocol()), protocol);
    QCOMPARE(QString::fromStdString(sent.client_info(0).data_type()), dataType);
}

void UpdPppraDialogsTest::emptyOptionalFieldsStillSendTheSubRecords()
{
    UpdStationRegisterDialog dialog;
    UpdClientInfoMsg::ClientInfoRequest sent;
    connect(&dialog, &UpdStationRegisterDialog::RegisterUpdClientInfoSignal,
            [&](UpdClientInfoMsg::ClientInfoRequest r) { sent = r; });
    for (const char* name : kStationRequired)
        SetText(dialog, name, "1");
    Click(dialog, "m_registerButton");
    QCOMPARE(sent.client_info_size(), 1);
    // On the wire, the tag byte of a length-delimited field is field number << 3 | 2. So 9 gives
    // 0x4a, 10 gives 0x52 and 11 gives 0x5a, and each is followed here by a zero length byte.
    const std::string wire = sent.client_info(0).SerializeAsString();
    // Fields 9, 10 and 11 as length-delimited records of length 0.
    for (const char tag : {'\x4a', '\x52', '\x5a'})
        QVERIFY2(wire.find(std::string{tag, '\0'}) != std::string::npos, qPrintable(QString::number(int(tag))));
    // Register sends no source list and client id 0, because no edit supplies either.
    QCOMPARE(sent.client_info(0).source_list(), std::string());
    QCOMPARE(sent.client_info(0).client_id(), 0);
}

void UpdPppraDialogsTest::modifyRoundTripKeepsFullPrecisionAndId()
{
    UpdStationModifyDialog dialog;
    UpdClientInfoMsg::ClientInfoRequest sent;
    connect(&dialog, &UpdStationModifyDialog::ModifyUpdClientInfoSignal,
            [&](UpdClientInfoMsg::ClientInfoRequest r) { sent = r; });
    // The values mix many digits, negatives, zero and 1e-300. Each must come back bit-equal after
    // passing through the text edits.
    const double values[9] = {30.51234567, 1234567.0, -2853445.34, 0.00001, 0, -0.5, 1e-300, 6378137.123456789, 2.5};
    UpdClientInfoMsg::ClientInfo info;
    info.set_client_id(4711);
    info.set_client_name("station");
    info.set_antenna_name("ant");
    info.set_client_ip("10.0.0.1");
    // Port 0 must show as "0", not as a blank field.
    info.set_client_port(0);
    info.set_user_name("u");
    info.set_user_pwd("p");
    info.set_data_type("EPH");
    info.set_client_login_protocol(UpdClientInfoMsg::UPD_CLIENT_LOGIN_PROTOCOL_TCP);
    info.mutable_client_blh()->set_b(values[0]);
    info.mutable_client_blh()->set_l(values[1]);
    info.mutable_client_blh()->set_h(values[2]);
    info.mutable_client_vblh()->set_b(values[3]);
    info.mutable_client_vblh()->set_l(values[4]);
    info.mutable_client_vblh()->set_h(values[5]);
    info.mutable_client_dneu()->set_n(values[6]);
    info.mutable_client_dneu()->set_e(values[7]);
    info.mutable_client_dneu()->set_u(values[8]);
    dialog.SetUpdClientInfo(info);
    // B shows all of its digits rather than a rounded short form.
    QCOMPARE(Child<QLineEdit>(dialog, "m_stationBEdit")->text(), QString("30.51234567"));
    QCOMPARE(Child<QLineEdit>(dialog, "m_stationPortEdit")->text(), QString("0"));

    Click(dialog, "m_ModifyButton");
    QCOMPARE(sent.client_info_size(), 1);
    const UpdClientInfoMsg::ClientInfo& back = sent.client_info(0);
    const double got[9] = {back.client_blh().b(),  back.client_blh().l(),  back.client_blh().h(),
                           back.client_vblh().b(), back.client_vblh().l(), back.client_vblh().h(),
                           back.client_dneu().n(), back.client_dneu().e(), back.client_dneu().u()};
    for (int i = 0; i < 9; ++i)
        QVERIFY2(got[i] == values[i], qPrintable(QString("coordinate %1: %2").arg(i).arg(got[i], 0, 'g', 17)));
    // The id survives, although no edit shows it.
    QCOMPARE(back.client_id(), 4711);
    QCOMPARE(back.data_type(), std::string("EPH"));
    QCOMPARE(int(back.client_login_protocol()), 1);

    // A second modify after an edit still carries the id received from SetUpdClientInfo.
    SetText(dialog, "m_stationNameEdit", "renamed");
    Click(dialog, "m_ModifyButton");
    QCOMPARE(sent.client_info(0).client_name(), std::string("renamed"));
    QCOMPARE(sent.client_info(0).client_id(), 4711);
}

void UpdPppraDialogsTest::parameterIntervalCoding_data()
{
    QTest::addColumn<QString>("minutes");
    QTest::addColumn<int>("code");  // -1: refused
    // The code is the digit 2 followed by the minutes, read as one decimal number. 5 gives 25, 30
    // gives 230, and 0 or empty gives 20.
    QTest::newRow("5") << "5" << 25;
    QTest::newRow("30") << "30" << 230;
    QTest::newRow("120") << "120" << 2120;
    QTest::newRow("0") << "0" << 20;
    QTest::newRow("empty") << "" << 20;
    // "2" followed by 147483647 is 2147483647, the largest int. The next row's code, 2147483648,
    // does not fit in an int and is refused.
    QTest::newRow("largest") << "147483647" << 2147483647;
    QTest::newRow("too large") << "147483648" << -1;
    QTest::newRow("negative") << "-5" << -1;
    QTest::newRow("not a number") << "5m" << -1;
}

void UpdPppraDialogsTest::parameterIntervalCoding()
{
    QFETCH(QString, minutes);
    QFETCH(int, code);
    UPDAlgorithmConfigDialog dialog;
    std::vector<UpdClientInfoMsg::SaveUpdCalculateParaRequest> sent;
    connect(&dialog, &UPDAlgorithmConfigDialog::SendUpdSaveCalculateConfigSingal,
            [&](UpdClientInfoMsg::SaveUpdCalculateParaRequest r) { sent.push_back(r); });
    // A starting answer with a parameter record enables Save. Its ppp_type is 20.
    auto answer = ParaAnswer([](UpdClientInfoMsg::UpdCalculatePara* p) { p->set_ppp_type(20); });
    dialog.SetUpdCalculateInfo(&answer);
    SetText(dialog, "m_IntervalEdit", minutes);
    MessageBoxRecorder boxes;
    dialog.show();
    Click(dialog, "m_SaveBtn");
    // A refused interval sends nothing and raises one box.
    if (code < 0) {
        QVERIFY(sent.empty());
        QCOMPARE(boxes.Boxes().size(), 1);
        QCOMPARE(boxes.Boxes()[0].title, QString::fromUtf8("提示"));
        QCOMPARE(boxes.Boxes()[0].text, QString::fromUtf8("请输入有效的整数"));
        return;
    }
    QCOMPARE(sent.size(), size_t(1));
    QCOMPARE(sent[0].upd_calculate_para().ppp_type(), code);

    // The code shows again as the interval.
    SetText(dialog, "m_IntervalEdit", "x");
    // Feeding the code back shows the original minutes again; an empty interval comes back as "0".
    answer = ParaAnswer([code](UpdClientInfoMsg::UpdCalculatePara* p) { p->set_ppp_type(code); });
    dialog.SetUpdCalculateInfo(&answer);
    QCOMPARE(Child<QLineEdit>(dialog, "m_IntervalEdit")->text(), minutes.isEmpty() ? QString("0") : minutes);
}

void UpdPppraDialogsTest::parameterFill()
{
    UPDAlgorithmConfigDialog dialog;
    auto* interval = Child<QLineEdit>(dialog, "m_IntervalEdit");
    auto* fixed = Child<QCheckBox>(dialog, "m_FixedStationCoordBox");
    auto answer = ParaAnswer([](UpdClientInfoMsg::UpdCalculatePara* p) {
        p->set_gnss_mode(1);
        p->set_ppp_mode(1);
        p->set_ppp_type(2);
        p->set_fix_code(1);
        p->set_ele_cutf(15);
        p->set_interval(30);
        p->set_sites_file_name("sites.txt");
        p->set_res_w_flag(true);
        p->set_ssr_w_flag(true);
    });
    // Set before the fill, to show that the fill leaves the interval text alone when ppp_type is
    // 2.
    interval->setText("7");
    dialog.SetUpdCalculateInfo(&answer);
    QVERIFY(Child<QRadioButton>(dialog, "m_RealTimePlay")->isChecked());
    // ppp_type 2 selects real-time broadcast and disables the interval edit.
    QVERIFY(!interval->isEnabled());
    QCOMPARE(interval->text(), QString("7"));
    // gnss_mode 1 checks the Bds button, ppp_mode 1 checks the real-time SSR button, and fix_code
    // 1 checks the fixed-station box.
    QVERIFY(Child<QRadioButton>(dialog, "m_BdsRBtn")->isChecked());
    QVERIFY(Child<QRadioButton>(dialog, "m_RealTimeSSRRBtn")->isChecked());
    QVERIFY(fixed->isChecked());
    QCOMPARE(Child<QLineEdit>(dialog, "m_CutOutHeightEdit")->text(), QString("15"));
    QCOMPARE(Child<QLineEdit>(dialog, "m_SamplingRateEdit")->text(), QString("30"));
    QCOMPARE(Child<QLineEdit>(dialog, "m_FixStationFileEdit")->text(), QString("sites.txt"));
    QVERIFY(Child<QCheckBox>(dialog, "m_ResBox")->isChecked());
    // Only res_w_flag was set, so the position box stays unchecked.
    QVERIFY(!Child<QCheckBox>(dialog, "m_PosBox")->isChecked());

    // Unknown modes leave their buttons; fix_code 0 unchecks; 25 is filtered, 5 minutes.
    answer = ParaAnswer([](UpdClientInfoMsg::UpdCalculatePara* p) {
        p->set_gnss_mode(3);
        p->set_ppp_mode(2);
        p->set_ppp_type(25);
        p->set_fix_code(0);
    });
    dialog.SetUpdCalculateInfo(&answer);
    // gnss_mode 3 and ppp_mode 2 match no button, so the earlier buttons stay checked.
    QVERIFY(Child<QRadioButton>(dialog, "m_BdsRBtn")->isChecked());
    QVERIFY(Child<QRadioButton>(dialog, "m_RealTimeSSRRBtn")->isChecked());
    QVERIFY(Child<QRadioButton>(dialog, "m_FilterPlay")->isChecked());
    QVERIFY(interval->isEnabled());
    // ppp_type 25 selects filter broadcast, enables the interval edit and shows 5 minutes.
    QCOMPARE(interval->text(), QString("5"));
    QVERIFY(!fixed->isChecked());

    // Clicks on the broadcast modes switch the interval edit.
    dialog.show();
    Click(dialog, "m_RealTimePlay");
    QVERIFY(!interval->isEnabled());
    Click(dialog, "m_FilterPlay");
    QVERIFY(interval->isEnabled());

    // Connected only after the fills, so only the two saves are counted.
    std::vector<UpdClientInfoMsg::SaveUpdCalculateParaRequest> sent;
    connect(&dialog, &UPDAlgorithmConfigDialog::SendUpdSaveCalculateConfigSingal,
            [&](UpdClientInfoMsg::SaveUpdCalculateParaRequest r) { sent.push_back(r); });
    // The first save goes out with the fixed box unchecked (fix_code 0). The click then checks the
    // box, so the second save sends 1.
    Click(dialog, "m_SaveBtn");
    fixed->click();
    Click(dialog, "m_SaveBtn");
    QCOMPARE(sent.size(), size_t(2));
    QCOMPARE(sent[0].upd_calculate_para().fix_code(), 0);
    QCOMPARE(sent[1].upd_calculate_para().fix_code(), 1);
    // The modes are read from the buttons, so they stay 1 despite the answer of 3 and 2. Filter
    // broadcast with 5 minutes encodes back to 25.
    QCOMPARE(sent[0].upd_calculate_para().gnss_mode(), 1);
    QCOMPARE(sent[0].upd_calculate_para().ppp_mode(), 1);
    QCOMPARE(sent[0].upd_calculate_para().ppp_type(), 25);
}

void UpdPppraDialogsTest::parameterSaveWaitsForAFill()
{
    UPDAlgorithmConfigDialog dialog;
    auto* save = Child<QPushButton>(dialog, "m_SaveBtn");
    // Save stays disabled until an answer with a parameter record arrives.
    QVERIFY(!save->isEnabled());
    auto answer = ParaAnswer([](UpdClientInfoMsg::UpdCalculatePara*) {});
    dialog.SetUpdCalculateInfo(&answer);
    QVERIFY(save->isEnabled());
    UpdClientInfoMsg::GetUpdCalculateParaResponse bare;
    bare.set_ack_status(1);
    // An answer without the parameter record disables Save again.
    dialog.SetUpdCalculateInfo(&bare);
    QVERIFY(!save->isEnabled());
}

void UpdPppraDialogsTest::parameterResultBoxFromAnotherThread()
{
    UPDAlgorithmConfigDialog dialog;
    dialog.show();
    MessageBoxRecorder boxes;
    std::unique_ptr<QThread> thread(
        QThread::create([&dialog] { dialog.ProcessSaveConfigFlag(QString::fromUtf8("UPD服务配置成功")); }));
    thread->start();
    QVERIFY(thread->wait(OrvaneTest::kSlowWorkMs));
    // After the thread ends, QTRY keeps processing events until the box is recorded, so a box
    // posted to the GUI thread is still counted.
    QTRY_COMPARE_WITH_TIMEOUT(boxes.Boxes().size(), 1, OrvaneTest::kSlowWorkMs);
    QCOMPARE(boxes.Boxes()[0].title, QString::fromUtf8("提示"));
    QCOMPARE(boxes.Boxes()[0].text, QString::fromUtf8("UPD服务配置成功"));
}

void UpdPppraDialogsTest::pppraLoginAndLogout()
{
    PPPRALogoutDialog logout;
    int logouts = 0;
    connect(&logout, &PPPRALogoutDialog::EmitPPPRALogOutSignal, [&] { ++logouts; });
    auto* yes = Child<QPushButton>(logout, "m_LoginOutYesBtn");
    // Yes starts disabled and is enabled only through SetConfirmButtonEnabled.
    QVERIFY(!yes->isEnabled());
    logout.show();
    logout.SetConfirmButtonEnabled(true);
    QTest::mouseClick(yes, Qt::LeftButton);
    // Each click on Yes emits one logout and leaves the dialog open, so two clicks give 2.
    QTest::mouseClick(yes, Qt::LeftButton);
    QCOMPARE(logouts, 2);
    Click(logout, "m_LoginOutNoBtn");
    QVERIFY(!logout.isVisible());

    PPPRALoginDialog login;
    QCOMPARE(Child<QLineEdit>(login, "m_PwdEdit")->echoMode(), QLineEdit::Password);
    login.SetIp("127.0.0.9");
    login.SetPort(8090);
    QCOMPARE(Child<QLineEdit>(login, "m_IpEdit")->text(), QString("127.0.0.9"));
    QCOMPARE(Child<QLineEdit>(login, "m_PortEdit")->text(), QString("8090"));
    SetText(login, "m_UserNameEdit", "op");
    SetText(login, "m_PwdEdit", "pw");
    // The translator is installed only around SwitchLanguage. The texts stay English after
    // removal, because the switch has already applied them.
    QTranslator translator;
    QVERIFY(translator.load(QCoreApplication::applicationDirPath() + "/orvane_en.qm"));
    QCoreApplication::installTranslator(&translator);
    login.SwitchLanguage("english");
    QCoreApplication::removeTranslator(&translator);
    QCOMPARE(login.windowTitle(), QString("Login"));
    // Switching language keeps the typed IP, port, user and password.
    QCOMPARE(Child<QLineEdit>(login, "m_IpEdit")->text(), QString("127.0.0.9"));
    QCOMPARE(Child<QLineEdit>(login, "m_PortEdit")->text(), QString("8090"));
    QCOMPARE(Child<QLineEdit>(login, "m_UserNameEdit")->text(), QString("op"));
    // QVERIFY2 with a fixed message keeps the password out of the test log if it differs.
    QVERIFY2(Child<QLineEdit>(login, "m_PwdEdit")->text() == "pw", "the password edit changed (not printed)");

    int logins = 0;
    // The lambda checks the values while the signal is being emitted.
    connect(&login, &PPPRALoginDialog::EmitPPPRALoginSignal, [&](QString ip, int port, QString, QString) {
        ++logins;
        QCOMPARE(ip, QString("127.0.0.9"));
        QCOMPARE(port, 8090);
    });
    login.show();
    Click(login, "m_LoginBtn");
    QCOMPARE(logins, 1);
    // The window closes it after a successful login, not the dialog.
    QVERIFY(login.isVisible());
}

void UpdPppraDialogsTest::alarmChecks_data()
{
    QTest::addColumn<bool>("enable");
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("warn");
    QTest::addColumn<QString>("count");
    QTest::addColumn<QString>("limit");
    QTest::addColumn<QString>("error");  // empty: accepted
    // This is the one accepted row. With the switch off, an empty URL passes.
    QTest::newRow("switch off, no URL") << false << "" << "60" << "300" << "0" << "";
    // Rows are numbered in check order. Each row passes the earlier checks and fails only its own.
    QTest::newRow("1 URL") << true << "" << "" << "" << "" << QString::fromUtf8("URL不能为空");
    QTest::newRow("2 message interval empty") << true << "u" << "" << "300" << "0" << QString::fromUtf8("消息间隔不能为空");
    // The interval checks still run when the switch is off.
    QTest::newRow("3 message interval 0") << false << "" << "0" << "300" << "0" << QString::fromUtf8("消息间隔需大于0");
    QTest::newRow("4 statistics empty") << false << "" << "60" << "" << "0" << QString::fromUtf8("流量统计间隔不能为空");
    QTest::newRow("5 statistics 0") << false << "" << "60" << "0" << "0" << QString::fromUtf8("流量统计间隔需大于0");
    // A statistics interval beyond an int gets the same message as 0.
    QTest::newRow("5 statistics beyond an int") << false << "" << "60" << "99999999999" << "0"
                                                 << QString::fromUtf8("流量统计间隔需大于0");
    QTest::newRow("6 limit empty") << false << "" << "60" << "300" << "" << QString::fromUtf8("报警下限不能为空");
    QTest::newRow("7 limit negative") << false << "" << "60" << "300" << "-5" << QString::fromUtf8("报警下限不可小于0");
}

void UpdPppraDialogsTest::alarmChecks()
{
    QFETCH(bool, enable);
    QFETCH(QString, url);
    QFETCH(QString, warn);
    QFETCH(QString, count);
    QFETCH(QString, limit);
    QFETCH(QString, error);
    WarningSetDialog dialog;
    std::vector<ServiceOpMsg::WarnConfigRequest> sent;
    connect(&dialog, &WarningSetDialog::SaveWarnConfigSignal,
            [&](ServiceOpMsg::WarnConfigRequest r) { sent.push_back(r); });
    dialog.show();
    Child<QCheckBox>(dialog, "m_enableWarnCheckBox")->setChecked(enable);
    SetText(dialog, "m_urlLineEdit", url);
    SetText(dialog, "m_warnIntervalLineEdit", warn);
    // Typed, so that the validator sees it (a negative limit only arrives from a configuration).
    QTest::keyClicks(Child<QLineEdit>(dialog, "m_dataCountIntervalLineEdit"), count);
    SetText(dialog, "m_dataLimitLineEdit", limit);
    MessageBoxRecorder boxes;
    Click(dialog, "m_confirmButton");
    // An accepted row sends an empty URL, the typed numbers and enablewarn 0, and then hides the
    // dialog.
    if (error.isEmpty()) {
        QCOMPARE(boxes.Boxes().size(), 0);
        QCOMPARE(sent.size(), size_t(1));
        const ServiceOpMsg::WarningConfigInfo& info = sent[0].warn_config();
        QCOMPARE(info.url(), std::string());
        QCOMPARE(info.warninterval(), 60);
        QCOMPARE(info.datacountinterval(), 300);
        QCOMPARE(info.datalimit(), 0);
        QCOMPARE(info.enablewarn(), 0);
        QVERIFY(!dialog.isVisible());
        return;
    }
    QVERIFY(sent.empty());
    QCOMPARE(boxes.Boxes().size(), 1);
    QCOMPARE(boxes.Boxes()[0].title, QString::fromUtf8("错误"));
    QCOMPARE(boxes.Boxes()[0].text, error);
    // Every refusal uses a critical box titled as an error and leaves the dialog open.
    QCOMPARE(boxes.Boxes()[0].icon, QMessageBox::Critical);
    QVERIFY(dialog.isVisible());
}

void UpdPppraDialogsTest::alarmCacheAndEnabling()
{
    WarningSetDialog dialog;
    auto* url = Child<QLineEdit>(dialog, "m_urlLineEdit");
    auto* warn = Child<QLineEdit>(dialog, "m_warnIntervalLineEdit");
    auto* box = Child<QCheckBox>(dialog, "m_enableWarnCheckBox");

    // The validator refuses "05", so the text stays "0".
    QTest::keyClicks(warn, "05");
    QCOMPARE(warn->text(), QString("0"));

    // Before any configuration a closing gives the first state back.
    dialog.show();
    // With no configuration received yet, cancel puts every field back to blank and leaves the
    // switch unchecked.
    SetText(dialog, "m_urlLineEdit", "typed");
    Click(dialog, "m_cancelButton");
    QCOMPARE(url->text(), QString());
    QCOMPARE(warn->text(), QString());
    QVERIFY(!box->isChecked());

    ServiceOpMsg::WarningConfigInfo info;
    info.set_url("http://a");
    info.set_warninterval(60);
    info.set_datacountinterval(300);
    // A configuration may carry a negative limit. enablewarn 2 leaves the box unchecked, and only
    // 1 checks it.
    info.set_datalimit(-5);
    info.set_enablewarn(2);
    dialog.SetWarningConfigInfoSlot(info);
    QVERIFY(!box->isChecked());
    QCOMPARE(Child<QLineEdit>(dialog, "m_dataLimitLineEdit")->text(), QString("-5"));

    // After a Confirm the closing puts the cache back.
    dialog.show();
    SetText(dialog, "m_dataLimitLineEdit", "7");
    SetText(dialog, "m_urlLineEdit", "http://b");
    int sent = 0;
    connect(&dialog, &WarningSetDialog::SaveWarnConfigSignal, [&] { ++sent; });
    Click(dialog, "m_confirmButton");
    QCOMPARE(sent, 1);
    QVERIFY(!dialog.isVisible());
    QCOMPARE(url->text(), QString("http://a"));
    QCOMPARE(Child<QLineEdit>(dialog, "m_dataLimitLineEdit")->text(), QString("-5"));

    // Enabling follows the operator's clicks only.
    dialog.show();
    QVERIFY(url->isEnabled());
    // With the switch unchecked the URL edit is still enabled. Checking keeps it enabled, and
    // unchecking disables the URL and interval edits.
    box->click();
    QVERIFY(box->isChecked());
    QVERIFY(url->isEnabled());
    box->click();
    QVERIFY(!url->isEnabled());
    QVERIFY(!warn->isEnabled());
    info.set_enablewarn(1);
    // A configuration with enablewarn 1 checks the box but does not change which edits are
    // enabled.
    dialog.SetWarningConfigInfoSlot(info);
    QVERIFY(box->isChecked());
    QVERIFY(!url->isEnabled());

    MessageBoxRecorder boxes;
    // A hint box from ShowWarningSetHintMsg uses the hint title.
    dialog.ShowWarningSetHintMsg("saved");
    QCOMPARE(boxes.Boxes().size(), 1);
    QCOMPARE(boxes.Boxes()[0].title, QString::fromUtf8("提示"));
}

void UpdPppraDialogsTest::englishTexts_data()
{
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<QString>("object");
    QTest::addColumn<QString>("english");
    // Each row gives the dialog class, the object name and the text expected after the switch to
    // English. An empty object name means the window title. Some rows stay in Chinese even in
    // English.
    const char* const rows[][3] = {
        {"UpdStationRegisterDialog", "m_stationNamelabel", "Station name:"},
        {"UpdStationRegisterDialog", "m_dataTypelabel", "Data model:"},
        {"UpdStationRegisterDialog", "m_stationIplabel", "Ip:"},
        {"UpdStationRegisterDialog", "m_userPwdLabel", "Password:"},
        {"UpdStationRegisterDialog", "m_stationDUlabel", "Station DU:"},
        {"UpdStationRegisterDialog", "m_registerButton", "Register"},
        {"UpdStationRegisterDialog", "m_quitPushButton", "Quit"},
        {"UpdStationRegisterDialog", "", "AddUpdClientInfo"},
        {"PPPRAAddStationDialog", "m_StationNamelabel", "Station name:"},
        {"PPPRAAddStationDialog", "m_LogTypelabel", "Login type:"},
        {"PPPRAAddStationDialog", "m_Lonlabel", "Longitude:"},
        {"PPPRAAddStationDialog", "m_InnoIplabel", "内网 ip："},
        {"PPPRAAddStationDialog", "m_ExIplabel_3", "外网 ip："},
        {"PPPRAAddStationDialog", "m_AddBtn", "Add"},
        {"PPPRAAddStationDialog", "", "PPPRA station registration"},
        {"PPPRALoginDialog", "m_Iplabel", "IP:"},
        {"PPPRALoginDialog", "m_Pwdlabel", "Password:"},
        {"PPPRALoginDialog", "m_LoginBtn", "Login"},
        {"PPPRALoginDialog", "m_CancelBtn", "Cancel"},
        {"PPPRALogoutDialog", "m_LoginOutLabel", "Are you sure to logout PPPRA Server?"},
        {"PPPRALogoutDialog", "m_LoginOutYesBtn", "Yes"},
        {"PPPRALogoutDialog", "m_LoginOutNoBtn", "No"},
        {"PPPRALogoutDialog", "", "Logout"},
        // No English: Chinese in both languages.
        {"UpdStationModifyDialog", "m_stationNamelabel", "站点名称："},
        {"UpdStationModifyDialog", "m_ModifyButton", "修改"},
        {"UPDAlgorithmConfigDialog", "m_SaveBtn", "保存"},
        {"UPDAlgorithmConfigDialog", "", "配置UPD计算参数"},
        {"WarningSetDialog", "m_enableWarnCheckBox", "启用报警"},
    };
    // Rows are named as "dialog object".
    for (const auto& row : rows)
        QTest::newRow(qPrintable(QString("%1 %2").arg(row[0], row[1])))
            << row[0] << row[1] << QString::fromUtf8(row[2]);
}

void UpdPppraDialogsTest::englishTexts()
{
    QFETCH(QString, dialog);
    QFETCH(QString, object);
    QFETCH(QString, english);
    QTranslator translator;
    // Loads the .qm file beside the test executable. QVERIFY fails the row if it is missing.
    QVERIFY(translator.load(QCoreApplication::applicationDirPath() + "/orvane_en.qm"));
    QCoreApplication::installTranslator(&translator);
    std::unique_ptr<QDialog> d;
    // Most dialogs switch language while the translator is installed. The modify and parameter
    // dialogs are only built, which is why their rows expect Chinese.
    if (dialog == "UpdStationRegisterDialog") {
        auto* x = new UpdStationRegisterDialog;
        d.reset(x);
        x->SwitchLanguage("english");
    } else if (dialog == "PPPRAAddStationDialog") {
        auto* x = new PPPRAAddStationDialog;
        d.reset(x);
        x->SwitchLanguage("english");
    } else if (dialog == "PPPRALoginDialog") {
        auto* x = new PPPRALoginDialog;
        d.reset(x);
        x->SwitchLanguage("english");
    } else if (dialog == "PPPRALogoutDialog") {
        auto* x = new PPPRALogoutDialog;
        d.reset(x);
        x->SwitchLanguage("english");
    } else if (dialog == "UpdStationModifyDialog") {
        d.reset(new UpdStationModifyDialog);
    } else if (dialog == "UPDAlgorithmConfigDialog") {
        d.reset(new UPDAlgorithmConfigDialog);
    } else {
        auto* x = new WarningSetDialog;
        d.reset(x);
        x->SwitchLanguage("english");
    }
    // Removed before reading, because the texts were already set during construction and the
    // switch.
    QCoreApplication::removeTranslator(&translator);
    QString shown;
    // An empty object name reads the window title. Otherwise a label is tried first, then a button
    // found by name.
    if (object.isEmpty())
        shown = d->windowTitle();
    else if (auto* label = d->findChild<QLabel*>(object))
        shown = label->text();
    else
        shown = Child<QAbstractButton>(*d, qPrintable(object))->text();
    QCOMPARE(shown, english);
}

// QTEST_MAIN runs all slots in one application object. The moc include supplies the Q_OBJECT code
// for this class, which is declared in this .cpp file.
QTEST_MAIN(UpdPppraDialogsTest)
#include "UpdPppraDialogsTest.moc"
