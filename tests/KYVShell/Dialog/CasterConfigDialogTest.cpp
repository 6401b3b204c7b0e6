// The caster configuration dialog with its outside world replaced: a temporary
// application folder, a recording process controller and a service-folder
// provider of the test's own. Message boxes are recorded and answered in every
// case, so that a box no case expects fails it instead of waiting for a click.
#include <QtTest>

#include <QCheckBox>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLockFile>
#include <QPushButton>
#include <QSettings>
#include <QTranslator>
#include <QValidator>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>

#include <unistd.h>

#include "CasterConfigDialog.h"
#include "PurgeDoubles.h"
#include "support/ChildWidget.h"
#include "support/MessageBoxRecorder.h"
#include "support/WaitUntil.h"

using OrvaneTest::Child;
using OrvaneTest::LogCapture;
using OrvaneTest::LogText;
using OrvaneTest::PurgeSandbox;

// Lets QSignalSpy hold the request carried by SaveConfigServiceSignal, so tests can take it out
// with value<>().
Q_DECLARE_METATYPE(ServiceOpMsg::ConfigServiceRequest)

namespace {

// The tests reach the form only through object names, so renaming a widget in the form breaks
// these lookups.
QLineEdit* Edit(QWidget& dialog, const char* name) { return Child<QLineEdit>(dialog, name); }
QCheckBox* Box(QWidget& dialog, const char* name) { return Child<QCheckBox>(dialog, name); }
QGroupBox* LogSet(QWidget& dialog) { return Child<QGroupBox>(dialog, "m_LogSetGroupBox"); }

// The dialog's Chinese texts are written here as UTF-8 literals; fromUtf8 reads them as such
// whatever the locale codec is.
QString U(const char* text) { return QString::fromUtf8(text); }

// A configuration as the server would send it, chosen so each box has a known state to check and
// to send back.
ServiceOpMsg::ConfigServiceInfo SampleInfo()
{
    ServiceOpMsg::ConfigServiceInfo info;
    info.set_protocol_type(ServiceOpMsg::PROTOCOL_TYPE_NTRIP1);
    info.set_port(2101);
    info.set_base_auto_offline_time(60);
    // Mode 2 is neither 0 nor 1, so the tests can see that only 1 checks the box and that the
    // box's state, not the number, goes back out.
    info.set_base_login_mode(ServiceOpMsg::STATION_LOGIN_MODE(2));
    info.set_rover_login_mode(ServiceOpMsg::STATION_LOGIN_MODE_ANONYMOUS);
    info.set_use_software_name(1);
    info.set_broadcast_nearest(0);
    info.set_one_account_multi_user(1);
    info.set_user_count(5);
    info.set_rover_gga_log(1);
    return info;
}

// Writes one key to the retention file as UTF-8; the QSettings object writes the file when it is
// destroyed at the end of the call.
void WriteIni(const QString& path, const char* key, const QVariant& value)
{
    QSettings settings(path, QSettings::IniFormat);
    settings.setIniCodec("UTF_8");
    settings.setValue(key, value);
}

// The retention file's keys as one text, "GGA=30 LOG=7 LOGSET=1" (empty values for missing keys).
QString IniState(const QString& path)
{
    QSettings settings(path, QSettings::IniFormat);
    settings.setIniCodec("UTF_8");
    return QString("GGA=%1 LOG=%2 LOGSET=%3")
        .arg(settings.value("GGA_SAVE_DAYS").toString(), settings.value("LOG_SAVE_DAYS").toString(),
             settings.value("LOGSET").toString());
}

// A service configuration file of ten lines whose line 8 is the port line.
QByteArray ServiceFile(int port)
{
    QByteArray text = "{\n";
    for (int i = 2; i <= 7; ++i)
        text += "\t\t\"key" + QByteArray::number(i) + "\":\t" + QByteArray::number(i) + ",\n";
    return text + "\t\t\"port\":\t" + QByteArray::number(port) + ",\n\t\t\"log\":\t1\n}\n";
}

// Removes the lock file at the path once the test's own bound has passed, so
// that a Save waiting for it without a bound ends and its row fails on the
// time it took, instead of the whole program hanging.
class LockWatchdog
{
public:
    // The thread starts in the initializer after the other members exist, because m_Thread is
    // declared last; only if the wait reaches kSlowWorkMs without m_Done does it unlink the lock
    // file.
    explicit LockWatchdog(const QString& lockPath)
        : m_Thread([this, path = QFile::encodeName(lockPath)] {
            std::unique_lock<std::mutex> guard(m_Mutex);
            // The predicate also covers a notify sent before the wait began: with m_Done already
            // true, the wait ends at once.
            if (!m_Changed.wait_for(guard, std::chrono::milliseconds(OrvaneTest::kSlowWorkMs), [this] { return m_Done; }))
                unlink(path.constData());
        })
    {
    }
    // Sets m_Done under the mutex before notifying, so the thread sees it whether or not it is
    // already waiting; join then returns once the thread ends, having removed the lock only if the
    // bound had passed.
    ~LockWatchdog()
    {
        {
            std::lock_guard<std::mutex> guard(m_Mutex);
            m_Done = true;
        }
        m_Changed.notify_all();
        m_Thread.join();
    }

private:
    // Guards m_Done, which the thread reads and the destructor writes.
    std::mutex m_Mutex;
    std::condition_variable m_Changed;
    bool m_Done = false;
    std::thread m_Thread;  // last: it uses the members above
};

} // namespace

class CasterConfigDialogTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void logSetFromSettingsFile_data();
    void logSetFromSettingsFile();
    void dayCountsReadBackAsText();
    void refusedSaveChangesNothing_data();
    void refusedSaveChangesNothing();
    void dayCountRefusalInEnglish();
    void acceptedSaveUsesTheNumbers();
    void saveRunsItsStepsInOrder_data();
    void saveRunsItsStepsInOrder();
    void mappingShowsAndSendsOnlyOnes_data();
    void mappingShowsAndSendsOnlyOnes();
    void escapeAndCloseActAsCancel_data();
    void escapeAndCloseActAsCancel();
    void cancelBeforeAnyConfiguration();
    void ggaDaysStayEnabledWhenStorageGoesOff();
    void saveShowsOldValuesUntilTheAnswer();
    void noServiceFolderLogsAndKeepsThePath();
    void unwrittenPortLineWarnsTheOperator_data();
    void unwrittenPortLineWarnsTheOperator();
    void unsavedDaysWarnTheOperator_data();
    void unsavedDaysWarnTheOperator();
    void unrecordedCopiesWarnTheOperator_data();
    void unrecordedCopiesWarnTheOperator();
    void lockedSettingsWaitOncePerSave();
    void retentionOffNotSavedIsTold_data();
    void retentionOffNotSavedIsTold();
    void loginCountValidator_data();
    void loginCountValidator();

private:
    // Fills the fields a Save checks with accepted values.
    void FillValid(CasterConfigDialog& dialog);
    // The three copies recorded in the sandbox by an earlier run, as processes 501 to 503.
    void RecordEarlierCopies();
    std::unique_ptr<PurgeSandbox> m_Sandbox;
    std::unique_ptr<LogCapture> m_Log;
    std::unique_ptr<MessageBoxRecorder> m_Boxes;
};

void CasterConfigDialogTest::initTestCase()
{
    // Registration by name lets the spies copy this request type into QVariant when the signal
    // fires.
    qRegisterMetaType<ServiceOpMsg::ConfigServiceRequest>("ServiceOpMsg::ConfigServiceRequest");
    // Many tests hide or close the dialog; without this, closing the last window would quit the
    // application while later tests still run.
    QApplication::setQuitOnLastWindowClosed(false);
}

// Every test gets a fresh sandbox, log capture and box recorder; a failed log capture stops the
// test before anything runs.
void CasterConfigDialogTest::init()
{
    m_Sandbox = std::make_unique<PurgeSandbox>();
    m_Log = std::make_unique<LogCapture>();
    QVERIFY(m_Log->Ok());
    m_Boxes = std::make_unique<MessageBoxRecorder>();
}

// Torn down in reverse order of creation: recorder, log capture, then sandbox.
void CasterConfigDialogTest::cleanup()
{
    m_Boxes.reset();
    m_Log.reset();
    m_Sandbox.reset();
}

// One .pid file per purge program in the app folder, holding 501, 502 and 503; a later Save reads
// them to know which process to stop, e.g. stop D/PurgewellGGA 501.
void CasterConfigDialogTest::RecordEarlierCopies()
{
    for (const auto& record : {std::make_pair("PurgewellGGA", 501), std::make_pair("PurgewellNtripLog", 502),
                               std::make_pair("PurgewellKYVLog", 503)}) {
        QFile file(m_Sandbox->appDir + "/" + record.first + ".pid");
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray::number(record.second));
    }
}

// These values reappear in later checks, e.g. the 30 and 7 that IniState expects as GGA=30 LOG=7
// and the 2101 the service file's port line is rewritten to.
void CasterConfigDialogTest::FillValid(CasterConfigDialog& dialog)
{
    Edit(dialog, "m_PortLineEdit")->setText("2101");
    Edit(dialog, "m_OffLineTimeLineEdit")->setText("60");
    Edit(dialog, "m_GGASaveDaysLineEdit")->setText("30");
    Edit(dialog, "m_LogSaveDaysLineEdit")->setText("7");
}

void CasterConfigDialogTest::logSetFromSettingsFile_data()
{
    QTest::addColumn<QVariant>("logSet");  // invalid: no key
    QTest::addColumn<bool>("checked");
    QTest::newRow("LOGSET 1 checks the group") << QVariant(1) << true;
    QTest::newRow("LOGSET 0 leaves it unchecked") << QVariant(0) << false;
    // 7 is neither 0 nor 1, so the group keeps the form's own starting state, unchecked.
    QTest::newRow("LOGSET 7 leaves the form's state") << QVariant(7) << false;
    QTest::newRow("no LOGSET reads 0") << QVariant() << false;
}

void CasterConfigDialogTest::logSetFromSettingsFile()
{
    QFETCH(QVariant, logSet);
    QFETCH(bool, checked);
    // An invalid QVariant writes no key, so the dialog opens on a file without LOGSET.
    if (logSet.isValid())
        WriteIni(m_Sandbox->Ini(), "LOGSET", logSet);
    CasterConfigDialog dialog;
    QCOMPARE(LogSet(dialog)->isChecked(), checked);
    // Whatever LOGSET says, on opening the GGA days field and label are disabled while the login
    // count field is enabled.
    QVERIFY(!Child<QLabel>(dialog, "m_GGASaveDaysLabel")->isEnabled());
    QVERIFY(!Edit(dialog, "m_GGASaveDaysLineEdit")->isEnabled());
    QVERIFY(Edit(dialog, "m_UserLoginCountLineEdit")->isEnabled());
}

void CasterConfigDialogTest::dayCountsReadBackAsText()
{
    WriteIni(m_Sandbox->Ini(), "GGA_SAVE_DAYS", 30);
    CasterConfigDialog dialog;
    // Typed before the configuration arrives, so the test can see that a key missing from the file
    // leaves its field alone.
    Edit(dialog, "m_LogSaveDaysLineEdit")->setText("5");
    // Loading the server's configuration is what reads the day counts; the integer 30 written to
    // the file shows as the text 30.
    dialog.SetConfigServiceInfoSlot(SampleInfo());
    QCOMPARE(Edit(dialog, "m_GGASaveDaysLineEdit")->text(), QString("30"));
    // A missing key leaves the field as it was.
    QCOMPARE(Edit(dialog, "m_LogSaveDaysLineEdit")->text(), QString("5"));
}

void CasterConfigDialogTest::refusedSaveChangesNothing_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("box");
    // The exact error texts the dialog shows in its source language.
    const QString emptyPort = U("端口号不能为空");
    const QString badPort = U("端口号必须是1到65535之间的整数");
    const QString emptyOffline = U("基站自动下线时间不能为空");
    const QString badOffline = U("基站自动下线时间必须是整数");
    const QString badDays = U("保留天数必须是非负整数");
    QTest::newRow("empty port") << "m_PortLineEdit" << "" << emptyPort;
    QTest::newRow("port abc") << "m_PortLineEdit" << "abc" << badPort;
    QTest::newRow("port 0") << "m_PortLineEdit" << "0" << badPort;
    QTest::newRow("port 65536") << "m_PortLineEdit" << "65536" << badPort;
    // The whole text must be a number: 8080abc is refused, not read as 8080.
    QTest::newRow("port 8080abc") << "m_PortLineEdit" << "8080abc" << badPort;
    QTest::newRow("port -1") << "m_PortLineEdit" << "-1" << badPort;
    QTest::newRow("empty offline time") << "m_OffLineTimeLineEdit" << "" << emptyOffline;
    QTest::newRow("offline time x") << "m_OffLineTimeLineEdit" << "x" << badOffline;
    // 3O has the letter O in place of a zero.
    QTest::newRow("GGA days 3O") << "m_GGASaveDaysLineEdit" << "3O" << badDays;
    QTest::newRow("log days 3O") << "m_LogSaveDaysLineEdit" << "3O" << badDays;
    QTest::newRow("GGA days -1") << "m_GGASaveDaysLineEdit" << "-1" << badDays;
    QTest::newRow("log days -1") << "m_LogSaveDaysLineEdit" << "-1" << badDays;
    // -0 and +5 are refused although they have whole values: a sign of either kind is not
    // accepted.
    QTest::newRow("GGA days -0") << "m_GGASaveDaysLineEdit" << "-0" << badDays;
    QTest::newRow("log days -0") << "m_LogSaveDaysLineEdit" << "-0" << badDays;
    QTest::newRow("GGA days +5") << "m_GGASaveDaysLineEdit" << "+5" << badDays;
    QTest::newRow("log days +5") << "m_LogSaveDaysLineEdit" << "+5" << badDays;
}

void CasterConfigDialogTest::refusedSaveChangesNothing()
{
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(QString, box);
    CasterConfigDialog dialog;
    LogSet(dialog)->setChecked(false);  // a Save would stop the recorded copy
    // A recorded GGA copy, process 501, so a Save that slipped past the checks would call the
    // controller to stop it, and the empty call list at the end would show it.
    QFile record(m_Sandbox->appDir + "/PurgewellGGA.pid");
    QVERIFY(record.open(QIODevice::WriteOnly));
    record.write("501\n");
    record.close();
    dialog.show();
    // Every field valid except the one under test, so the single box can only come from that
    // field.
    FillValid(dialog);
    Edit(dialog, field.toUtf8().constData())->setText(text);
    QSignalSpy emitted(&dialog, &CasterConfigDialog::SaveConfigServiceSignal);
    const MessageBoxRecorder& boxes = *m_Boxes;

    QTest::mouseClick(Child<QPushButton>(dialog, "m_SaveBtn"), Qt::LeftButton);

    // A refused Save shows exactly one critical box and then changes nothing: no signal, the
    // dialog stays open, the typed text stays, no settings file, no process call and no
    // service-folder lookup.
    QCOMPARE(boxes.Boxes().size(), 1);
    QCOMPARE(boxes.Boxes()[0].icon, QMessageBox::Critical);
    QCOMPARE(boxes.Boxes()[0].title, U("错误"));
    QCOMPARE(boxes.Boxes()[0].text, box);
    QCOMPARE(emitted.count(), 0);
    QVERIFY(dialog.isVisible());
    QCOMPARE(Edit(dialog, field.toUtf8().constData())->text(), text);
    QVERIFY(!QFileInfo::exists(m_Sandbox->Ini()));
    QVERIFY(m_Sandbox->controller->calls.isEmpty());
    QCOMPARE(m_Sandbox->folders->lookups, 0);
}

void CasterConfigDialogTest::dayCountRefusalInEnglish()
{
    // The English translation beside the test binary turns the same refusal into English; it is
    // removed right after the Save so later tests see the source texts again.
    QTranslator translator;
    QVERIFY(translator.load(QCoreApplication::applicationDirPath() + "/orvane_en.qm"));
    QCoreApplication::installTranslator(&translator);
    CasterConfigDialog dialog;
    dialog.show();
    FillValid(dialog);
    Edit(dialog, "m_GGASaveDaysLineEdit")->setText("-1");
    const MessageBoxRecorder& boxes = *m_Boxes;
    dialog.SendConfigServiceSignalSlot();
    QCoreApplication::removeTranslator(&translator);
    QCOMPARE(boxes.Boxes().size(), 1);
    QCOMPARE(boxes.Boxes()[0].text, QString("Retention days must be a whole number, 0 or more"));
}

void CasterConfigDialogTest::acceptedSaveUsesTheNumbers()
{
    QTemporaryDir service;
    const QString config = service.path() + "/MorvathConfig.json";
    QFile file(config);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(ServiceFile(2101));
    file.close();
    // The provider answers found, with the temporary folder and a trailing slash, so the Save's
    // service file is the one written above.
    m_Sandbox->folders->answer = {true, service.path() + "/", QString()};
    CasterConfigDialog dialog;
    LogSet(dialog)->setChecked(true);
    dialog.show();
    // Leading zeros and a negative offline time: 08080 is sent as 8080, 030 is saved as 30, and -5
    // goes through because only the day counts must be 0 or more.
    Edit(dialog, "m_PortLineEdit")->setText("08080");
    Edit(dialog, "m_OffLineTimeLineEdit")->setText("-5");
    Edit(dialog, "m_GGASaveDaysLineEdit")->setText("030");
    Edit(dialog, "m_LogSaveDaysLineEdit")->setText("0");
    QSignalSpy emitted(&dialog, &CasterConfigDialog::SaveConfigServiceSignal);
    const MessageBoxRecorder& boxes = *m_Boxes;

    dialog.SendConfigServiceSignalSlot();

    QCOMPARE(boxes.Boxes().size(), 0);
    QCOMPARE(emitted.count(), 1);
    const auto request = emitted[0][0].value<ServiceOpMsg::ConfigServiceRequest>();
    QCOMPARE(request.config_info().port(), 8080);
    QCOMPARE(request.config_info().base_auto_offline_time(), -5);
    QCOMPARE(IniState(m_Sandbox->Ini()), QString("GGA=30 LOG=0 LOGSET=1"));
    // Starts only, no stops, since no copies were recorded: the GGA program gets 30 days and both
    // log programs 0 days, each with its own folder and the log ones with the .log file type.
    QCOMPARE(m_Sandbox->controller->calls,
             (QStringList{"start D/PurgewellGGA --filepath D/../OrvaneService/UserLog --retention 30",
                          "start D/PurgewellNtripLog --filepath D/../OrvaneService --retention 0 --filetype .log",
                          "start D/PurgewellKYVLog --filepath D --retention 0 --filetype .log"}));
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The service file's port line now carries the sent port, 8080.
    QCOMPARE(file.readAll(), ServiceFile(8080));
}

// One Save, its steps seen from the outside: each process call and the
// emission note the retention file's keys as they are at that moment.
void CasterConfigDialogTest::saveRunsItsStepsInOrder_data()
{
    QTest::addColumn<bool>("retention");
    QTest::addColumn<QStringList>("journal");
    // With retention on, each program is stopped and restarted in turn after its own day count is
    // written: GGA=30 before the first stop, LOG=7 only from the second. LOGSET=1 is written after
    // every restart but before the signal, which fires while the dialog is still visible; the
    // dialog then closes, and only then is the service folder looked up.
    QTest::newRow("retention on: days and restarts, LOGSET 1, emit, close, port line")
        << true
        << QStringList{"stop D/PurgewellGGA 501 [GGA=30 LOG= LOGSET=]",
                       "start D/PurgewellGGA --filepath D/../OrvaneService/UserLog --retention 30 [GGA=30 LOG= LOGSET=]",
                       "stop D/PurgewellNtripLog 502 [GGA=30 LOG=7 LOGSET=]",
                       "start D/PurgewellNtripLog --filepath D/../OrvaneService --retention 7 --filetype .log [GGA=30 LOG=7 LOGSET=]",
                       "stop D/PurgewellKYVLog 503 [GGA=30 LOG=7 LOGSET=]",
                       "start D/PurgewellKYVLog --filepath D --retention 7 --filetype .log [GGA=30 LOG=7 LOGSET=]",
                       "emit [GGA=30 LOG=7 LOGSET=1] visible", "closed", "service folder looked up, hidden"};
    // With retention off, both day counts are written before the first stop, no copy is started,
    // and LOGSET=0 is written before the signal.
    QTest::newRow("retention off: days kept, the copies stopped, LOGSET 0, emit, close, port line")
        << false
        << QStringList{"stop D/PurgewellGGA 501 [GGA=30 LOG=7 LOGSET=]", "stop D/PurgewellNtripLog 502 [GGA=30 LOG=7 LOGSET=]",
                       "stop D/PurgewellKYVLog 503 [GGA=30 LOG=7 LOGSET=]", "emit [GGA=30 LOG=7 LOGSET=0] visible",
                       "closed", "service folder looked up, hidden"};
}

void CasterConfigDialogTest::saveRunsItsStepsInOrder()
{
    QFETCH(bool, retention);
    QFETCH(QStringList, journal);
    const QString appDir = m_Sandbox->appDir;
    RecordEarlierCopies();
    QTemporaryDir service;
    const QString config = service.path() + "/MorvathConfig.json";
    QFile file(config);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(ServiceFile(2100));
    file.close();
    m_Sandbox->folders->answer = {true, service.path() + "/", QString()};

    CasterConfigDialog dialog;
    QStringList seen;
    // The observer runs at each process call, so each journal line records the settings file as it
    // stands at that call.
    m_Sandbox->controller->observer = [&](const QString& call) {
        seen << call + " [" + IniState(m_Sandbox->Ini()) + "]";
    };
    connect(&dialog, &CasterConfigDialog::SaveConfigServiceSignal, this, [&] {
        seen << "emit [" + IniState(m_Sandbox->Ini()) + "]" + (dialog.isVisible() ? " visible" : " hidden");
    });
    // The Save closes the dialog through rejected, which the journal expects after the signal.
    connect(&dialog, &QDialog::rejected, this, [&] { seen << "closed"; });
    m_Sandbox->folders->observer = [&] {
        seen << QString("service folder looked up, ") + (dialog.isVisible() ? "visible" : "hidden");
    };
    LogSet(dialog)->setChecked(retention);
    dialog.show();
    FillValid(dialog);
    // Only log lines written after the click are checked, leaving out those from building the
    // dialog.
    const int logMark = LogText(*m_Log).size();

    QTest::mouseClick(Child<QPushButton>(dialog, "m_SaveBtn"), Qt::LeftButton);

    QCOMPARE(seen, journal);
    QCOMPARE(m_Boxes->Boxes().size(), 0);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), ServiceFile(2101));
    const QString log = LogText(*m_Log).mid(logMark);
    // The Save logs the service file's path at info level; here it has also rewritten the port
    // from 2100 to 2101.
    QVERIFY2(log.contains("[info] " + config + "\n"), qPrintable(log));
}

void CasterConfigDialogTest::mappingShowsAndSendsOnlyOnes_data()
{
    QTest::addColumn<bool>("retention");
    QTest::addColumn<int>("roverGgaLog");
    QTest::newRow("retention on sends the GGA storage box") << true << 1;
    QTest::newRow("retention off forces rover_gga_log to 0") << false << 0;
}

void CasterConfigDialogTest::mappingShowsAndSendsOnlyOnes()
{
    QFETCH(bool, retention);
    QFETCH(int, roverGgaLog);
    CasterConfigDialog dialog;
    dialog.SetConfigServiceInfoSlot(SampleInfo());
    QCOMPARE(Edit(dialog, "m_PortLineEdit")->text(), QString("2101"));
    QCOMPARE(Edit(dialog, "m_OffLineTimeLineEdit")->text(), QString("60"));
    QVERIFY(!Box(dialog, "m_BaseNoNameCheckBox")->isChecked());  // 2 is not 1
    QVERIFY(Box(dialog, "m_MoveNoNameCheckBox")->isChecked());
    QVERIFY(Box(dialog, "m_UseSoftwareNameCheckBox")->isChecked());
    QVERIFY(!Box(dialog, "m_BroadCastNearestCheckBox")->isChecked());
    QVERIFY(Box(dialog, "m_EnableOneAccountMultiUserCheckBox")->isChecked());
    QVERIFY(Box(dialog, "m_GGASaveCheckBox")->isChecked());
    QCOMPARE(Edit(dialog, "m_UserLoginCountLineEdit")->text(), QString("5"));

    // Set after loading: with the group off, the GGA box's checked state is not sent and
    // rover_gga_log goes out as 0.
    LogSet(dialog)->setChecked(retention);
    dialog.show();
    QSignalSpy emitted(&dialog, &CasterConfigDialog::SaveConfigServiceSignal);
    dialog.SendConfigServiceSignalSlot();
    QCOMPARE(emitted.count(), 1);
    const ServiceOpMsg::ConfigServiceInfo sent = emitted[0][0].value<ServiceOpMsg::ConfigServiceRequest>().config_info();
    QCOMPARE(int(sent.protocol_type()), 1);
    QCOMPARE(sent.port(), 2101);
    QCOMPARE(sent.base_auto_offline_time(), 60);
    // Mode 2 came in, left its box unchecked, and goes out as 0, the state of the box.
    QCOMPARE(int(sent.base_login_mode()), 0);
    QCOMPARE(int(sent.rover_login_mode()), 1);
    QCOMPARE(sent.use_software_name(), 1);
    QCOMPARE(sent.broadcast_nearest(), 0);
    QCOMPARE(sent.one_account_multi_user(), 1);
    QCOMPARE(sent.user_count(), 5);
    QCOMPARE(sent.rover_gga_log(), roverGgaLog);
}

void CasterConfigDialogTest::escapeAndCloseActAsCancel_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Escape") << "escape";
    QTest::newRow("the close button") << "close";
    QTest::newRow("the Cancel button") << "cancel";
}

void CasterConfigDialogTest::escapeAndCloseActAsCancel()
{
    QFETCH(QString, how);
    CasterConfigDialog dialog;
    dialog.SetConfigServiceInfoSlot(SampleInfo());
    dialog.show();
    Edit(dialog, "m_PortLineEdit")->setText("9999");
    Edit(dialog, "m_OffLineTimeLineEdit")->setText("1");
    Box(dialog, "m_MoveNoNameCheckBox")->setChecked(false);
    Box(dialog, "m_BroadCastNearestCheckBox")->setChecked(true);
    Edit(dialog, "m_UserLoginCountLineEdit")->setText("8");
    QSignalSpy emitted(&dialog, &CasterConfigDialog::SaveConfigServiceSignal);

    // Each way of leaving must hide the dialog without a signal and put back every value of the
    // last loaded configuration.
    if (how == "escape")
        QTest::keyClick(&dialog, Qt::Key_Escape);
    else if (how == "close")
        dialog.close();
    else
        QTest::mouseClick(Child<QPushButton>(dialog, "m_CancelBtn"), Qt::LeftButton);

    QVERIFY(!dialog.isVisible());
    QCOMPARE(emitted.count(), 0);
    QCOMPARE(Edit(dialog, "m_PortLineEdit")->text(), QString("2101"));
    QCOMPARE(Edit(dialog, "m_OffLineTimeLineEdit")->text(), QString("60"));
    QVERIFY(Box(dialog, "m_MoveNoNameCheckBox")->isChecked());
    QVERIFY(!Box(dialog, "m_BroadCastNearestCheckBox")->isChecked());
    QCOMPARE(Edit(dialog, "m_UserLoginCountLineEdit")->text(), QString("5"));
}

void CasterConfigDialogTest::cancelBeforeAnyConfiguration()
{
    CasterConfigDialog dialog;
    dialog.show();
    Edit(dialog, "m_UserLoginCountLineEdit")->setText("3");
    Box(dialog, "m_EnableOneAccountMultiUserCheckBox")->setChecked(true);
    const MessageBoxRecorder& boxes = *m_Boxes;
    // With the port empty, the Save is refused with the empty-port box.
    dialog.SendConfigServiceSignalSlot();
    QCOMPARE(boxes.Boxes().size(), 1);
    QCOMPARE(boxes.Boxes()[0].text, U("端口号不能为空"));

    // Cancel with no configuration ever loaded restores the form's own starting values: login
    // count 10, broadcast nearest checked, one account for many users unchecked, and an empty
    // port.
    QTest::mouseClick(Child<QPushButton>(dialog, "m_CancelBtn"), Qt::LeftButton);
    QCOMPARE(Edit(dialog, "m_UserLoginCountLineEdit")->text(), QString("10"));
    QVERIFY(Box(dialog, "m_BroadCastNearestCheckBox")->isChecked());
    QVERIFY(!Box(dialog, "m_EnableOneAccountMultiUserCheckBox")->isChecked());
    QCOMPARE(Edit(dialog, "m_PortLineEdit")->text(), QString());
}

void CasterConfigDialogTest::ggaDaysStayEnabledWhenStorageGoesOff()
{
    CasterConfigDialog dialog;
    ServiceOpMsg::ConfigServiceInfo info = SampleInfo();
    // Loading a configuration enables the GGA days field and label whatever rover_gga_log says;
    // only the box follows the value.
    dialog.SetConfigServiceInfoSlot(info);
    QVERIFY(Edit(dialog, "m_GGASaveDaysLineEdit")->isEnabled());
    info.set_rover_gga_log(0);
    dialog.SetConfigServiceInfoSlot(info);
    QVERIFY(!Box(dialog, "m_GGASaveCheckBox")->isChecked());
    QVERIFY(Edit(dialog, "m_GGASaveDaysLineEdit")->isEnabled());
    QVERIFY(Child<QLabel>(dialog, "m_GGASaveDaysLabel")->isEnabled());
    // A click on the box itself follows it (the box is usable while retention is on).
    LogSet(dialog)->setChecked(true);
    // The box starts unchecked from the load; the first click checks it and the second unchecks
    // it, and the field and label follow each click.
    Box(dialog, "m_GGASaveCheckBox")->click();
    QVERIFY(Edit(dialog, "m_GGASaveDaysLineEdit")->isEnabled());
    Box(dialog, "m_GGASaveCheckBox")->click();
    QVERIFY(!Edit(dialog, "m_GGASaveDaysLineEdit")->isEnabled());
    QVERIFY(!Child<QLabel>(dialog, "m_GGASaveDaysLabel")->isEnabled());
}

void CasterConfigDialogTest::saveShowsOldValuesUntilTheAnswer()
{
    CasterConfigDialog dialog;
    ServiceOpMsg::ConfigServiceInfo info = SampleInfo();
    dialog.SetConfigServiceInfoSlot(info);
    dialog.show();
    Edit(dialog, "m_PortLineEdit")->setText("2102");
    QSignalSpy emitted(&dialog, &CasterConfigDialog::SaveConfigServiceSignal);
    // An accepted Save hides the dialog and puts back the last loaded port, 2101, over the typed
    // 2102, until the server's answer is loaded.
    dialog.SendConfigServiceSignalSlot();
    QCOMPARE(emitted.count(), 1);
    QVERIFY(!dialog.isVisible());
    QCOMPARE(Edit(dialog, "m_PortLineEdit")->text(), QString("2101"));

    info.set_port(2102);
    dialog.SetConfigServiceInfoSlot(info);
    QCOMPARE(Edit(dialog, "m_PortLineEdit")->text(), QString("2102"));
}

void CasterConfigDialogTest::noServiceFolderLogsAndKeepsThePath()
{
    QTemporaryDir service;
    QFile file(service.path() + "/MorvathConfig.json");
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(ServiceFile(2100));
    file.close();
    // The first Save, with the folder found, gives the dialog the service file's path.
    m_Sandbox->folders->answer = {true, service.path() + "/", QString()};
    CasterConfigDialog dialog;
    dialog.show();
    FillValid(dialog);
    dialog.SendConfigServiceSignalSlot();

    // The second Save finds no folder, and the provider supplies the reason text the log must
    // carry.
    m_Sandbox->folders->answer = {false, QString(), "no unit Morvath.service"};
    // Removed, so the test can see that the second Save does not write to the path it still holds.
    QVERIFY(QFile::remove(file.fileName()));
    const int logMark = LogText(*m_Log).size();
    dialog.show();
    FillValid(dialog);
    dialog.SendConfigServiceSignalSlot();

    const QString log = LogText(*m_Log).mid(logMark);
    // The log must carry, in this order, the provider's reason, the read error, and then the path
    // from the first Save.
    const int reason = log.indexOf("[info] Morvath service folder not found: no unit Morvath.service\n");
    const int error = log.indexOf("[err] Read morvathconf path error.\n");
    const int path = log.indexOf("[info] " + file.fileName() + "\n");
    QVERIFY2(reason >= 0 && reason < error && error < path, qPrintable(log));
    QVERIFY(!QFileInfo::exists(file.fileName()));
}

// The Save's own rewrite of the port line: anything but written reaches the
// operator in a warning naming the file, with no answer from the server; a
// client that finds no service folder only logs it.
void CasterConfigDialogTest::unwrittenPortLineWarnsTheOperator_data()
{
    // "port line", "host line" (line 8 not the port line), "no file", "a folder" (in the file's
    // place: it cannot be read), "no folder" (no service folder found)
    QTest::addColumn<QString>("setup");
    QTest::addColumn<bool>("english");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("warning");  // %1: the file; empty: no box
    QTest::newRow("line 8 not the port line: one warning naming the file")
        << "host line" << false << U("错误") << U("服务配置文件 %1 的第8行不是端口行，文件保持原样。");
    QTest::newRow("line 8 not the port line, in English")
        << "host line" << true << "Error"
        << "Line 8 of the service's configuration file %1 is not the port line; the file was left as it was.";
    QTest::newRow("service file gone: one warning naming the file")
        << "no file" << false << U("错误") << U("找不到服务配置文件 %1，端口行未改写。");
    QTest::newRow("service file unreadable: one warning naming the file and the error")
        << "a folder" << false << U("错误") << U("无法读取服务配置文件 %1（%1 is not a regular file），端口行未改写。");
    QTest::newRow("written: no warning") << "port line" << false << "" << "";
    QTest::newRow("no service folder: the log only") << "no folder" << false << "" << "";
}

void CasterConfigDialogTest::unwrittenPortLineWarnsTheOperator()
{
    QFETCH(QString, setup);
    QFETCH(bool, english);
    QFETCH(QString, title);
    QFETCH(QString, warning);
    QTemporaryDir service;
    const QString config = service.path() + "/MorvathConfig.json";
    QByteArray before = ServiceFile(2100);
    if (setup == "host line")
        before.replace("\t\t\"port\":\t2100,", "\t\t\"host\":\t\"caster\",");
    QFile file(config);
    // A folder in the file's place exists but cannot be read as a file.
    if (setup == "a folder") {
        QVERIFY(QDir().mkdir(config));
    } else if (setup != "no file") {
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(before);
        file.close();
    }
    // The no folder row leaves the provider's answer as the sandbox made it.
    if (setup != "no folder")
        m_Sandbox->folders->answer = {true, service.path() + "/", QString()};
    QTranslator translator;
    if (english) {
        QVERIFY(translator.load(QCoreApplication::applicationDirPath() + "/orvane_en.qm"));
        QCoreApplication::installTranslator(&translator);
    }
    CasterConfigDialog dialog;
    dialog.show();
    FillValid(dialog);
    const MessageBoxRecorder& boxes = *m_Boxes;

    QTest::mouseClick(Child<QPushButton>(dialog, "m_SaveBtn"), Qt::LeftButton);
    // Removed right after the click, so only this Save's texts were translated.
    if (english)
        QCoreApplication::removeTranslator(&translator);

    // The file is not created, the folder is not replaced, and a host-line file stays byte for
    // byte as it was; only a real port line is rewritten, to 2101.
    if (setup == "no file") {
        QVERIFY(!QFileInfo::exists(config));
    } else if (setup == "a folder") {
        QVERIFY(QFileInfo(config).isDir());
    } else {
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), setup == "port line" ? ServiceFile(2101) : before);
    }
    if (warning.isEmpty()) {
        QCOMPARE(boxes.Boxes().size(), 0);
    } else {
        QCOMPARE(boxes.Boxes().size(), 1);
        QCOMPARE(boxes.Boxes()[0].icon, QMessageBox::Warning);
        QCOMPARE(boxes.Boxes()[0].title, title);
        // arg fills every %1, so the unreadable row's text names the path twice: as the file and
        // inside the error.
        QCOMPARE(boxes.Boxes()[0].text, warning.arg(config));
        QCOMPARE(boxes.Boxes()[0].parent, &dialog);
    }
    if (setup == "no folder")
        QVERIFY2(LogText(*m_Log).contains("[err] Read morvathconf path error.\n"), qPrintable(LogText(*m_Log)));
}

// A retention file that takes nothing (a folder in its place, which root may
// not write either): the days' copies are neither stopped nor started, the
// Save goes on, and one warning names the file, the reason and those copies.
void CasterConfigDialogTest::unsavedDaysWarnTheOperator_data()
{
    QTest::addColumn<bool>("retention");
    QTest::addColumn<QString>("logDays");
    QTest::addColumn<bool>("english");
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<QString>("warning");  // %1: the file, %2: the reason
    const QStringList stops{"stop D/PurgewellGGA 501", "stop D/PurgewellNtripLog 502", "stop D/PurgewellKYVLog 503"};
    QTest::newRow("retention on: no copy stopped or started, the three named")
        << true << "7" << false << QStringList()
        << U("无法将保留天数保存到 %1（%2），以下清理程序未启动：PurgewellGGA, PurgewellNtripLog, PurgewellKYVLog。");
    QTest::newRow("retention on, in English")
        << true << "7" << true << QStringList()
        << "The retention days could not be saved to %1 (%2); these purge programs were not started: PurgewellGGA, "
           "PurgewellNtripLog, PurgewellKYVLog.";
    QTest::newRow("retention on, only the GGA days given: the GGA copy named")
        << true << "" << false << QStringList()
        << U("无法将保留天数保存到 %1（%2），以下清理程序未启动：PurgewellGGA。");
    QTest::newRow("retention off: the copies stopped as always, none to name, retention not saved as off")
        << false << "7" << false << stops
        << U("无法将保留天数保存到 %1（%2）。\n无法将日志存储设置（关闭）保存到 %1（%2），但清理程序已停止。");
}

void CasterConfigDialogTest::unsavedDaysWarnTheOperator()
{
    QFETCH(bool, retention);
    QFETCH(QString, logDays);
    QFETCH(bool, english);
    QFETCH(QStringList, calls);
    QFETCH(QString, warning);
    const QString appDir = m_Sandbox->appDir;
    RecordEarlierCopies();
    // A folder where the settings file should be makes every write fail with EISDIR, whose system
    // text is the reason the box and log must show.
    QVERIFY(QDir().mkdir(m_Sandbox->Ini()));
    QTranslator translator;
    if (english) {
        QVERIFY(translator.load(QCoreApplication::applicationDirPath() + "/orvane_en.qm"));
        QCoreApplication::installTranslator(&translator);
    }
    CasterConfigDialog dialog;
    LogSet(dialog)->setChecked(retention);
    dialog.show();
    FillValid(dialog);
    Edit(dialog, "m_LogSaveDaysLineEdit")->setText(logDays);
    QSignalSpy emitted(&dialog, &CasterConfigDialog::SaveConfigServiceSignal);

    QTest::mouseClick(Child<QPushButton>(dialog, "m_SaveBtn"), Qt::LeftButton);
    if (english)
        QCoreApplication::removeTranslator(&translator);

    QCOMPARE(emitted.count(), 1);
    // With retention on, no call is made at all: without saved days no copy is stopped or started.
    // With retention off, the three stops still happen.
    QCOMPARE(m_Sandbox->controller->calls, calls);
    QCOMPARE(m_Sandbox->Notices(), QByteArray());
    QCOMPARE(m_Boxes->Boxes().size(), 1);
    const MessageBoxRecorder::Box& box = m_Boxes->Boxes()[0];
    QCOMPARE(box.icon, QMessageBox::Warning);
    QCOMPARE(box.title, english ? QString("Error") : U("错误"));
    // The EISDIR text in the local encoding, as the dialog reports it.
    const QString reason = QString::fromLocal8Bit(strerror(EISDIR));
    QCOMPARE(box.text, warning.arg(m_Sandbox->Ini(), reason));
    QCOMPARE(box.parent, &dialog);
    const QString log = LogText(*m_Log);
    QVERIFY2(log.contains("[err] Cannot write GGA_SAVE_DAYS to " + m_Sandbox->Ini() + ": " + reason + "\n"),
             qPrintable(log));
    // The per-program line is logged only with retention on, since with it off no copy was going
    // to be started.
    QCOMPARE(log.contains("[err] PurgewellGGA is not started: GGA_SAVE_DAYS could not be saved\n"), retention);
}

// A copy whose record neither folder takes is not started, and the Save's
// box says so for each, with both folders and why.
void CasterConfigDialogTest::unrecordedCopiesWarnTheOperator_data()
{
    QTest::addColumn<bool>("english");
    QTest::addColumn<QString>("line");  // %1: the program, %2, %3: the folders
    QTest::newRow("each copy named") << false << U("%1 未启动：其记录无法写入 %2 或 %3（%4）。");
    QTest::newRow("in English") << true
                                << "%1 was not started: its record could be written neither in %2 nor in %3 (%4).";
}

void CasterConfigDialogTest::unrecordedCopiesWarnTheOperator()
{
    QFETCH(bool, english);
    QFETCH(QString, line);
    const QString root = m_Sandbox->root.path();
    QFile plain(root + "/file");
    QVERIFY(plain.open(QIODevice::WriteOnly));
    plain.close();
    // Both the record and state folders lie under a plain file, so neither can be created and each
    // fails with ENOTDIR.
    PurgeEnvironment environment = PurgeControl::Environment();
    environment.recordFolder = root + "/file/records";  // below a file: no record goes there, not even as root
    environment.stateFolder = root + "/file/state";
    PurgeControl::SetEnvironment(environment);
    QTranslator translator;
    if (english) {
        QVERIFY(translator.load(QCoreApplication::applicationDirPath() + "/orvane_en.qm"));
        QCoreApplication::installTranslator(&translator);
    }
    CasterConfigDialog dialog;
    LogSet(dialog)->setChecked(true);
    dialog.show();
    FillValid(dialog);

    QTest::mouseClick(Child<QPushButton>(dialog, "m_SaveBtn"), Qt::LeftButton);
    if (english)
        QCoreApplication::removeTranslator(&translator);

    // A program whose record can be written nowhere is not started, and none here could be.
    QCOMPARE(m_Sandbox->controller->calls, QStringList());
    QCOMPARE(m_Boxes->Boxes().size(), 1);
    const MessageBoxRecorder::Box& box = m_Boxes->Boxes()[0];
    QCOMPARE(box.icon, QMessageBox::Warning);
    // One line per program in fixed order, joined with newlines: %1 is the program, %2 and %3 are
    // the two folders, and %4 is the reason.
    const QString reason = QString::fromLocal8Bit(strerror(ENOTDIR)) + "; cannot create the folder";
    QStringList lines;
    for (const char* program : {"PurgewellGGA", "PurgewellNtripLog", "PurgewellKYVLog"})
        lines << line.arg(program, environment.recordFolder, environment.stateFolder, reason);
    QCOMPARE(box.text, lines.join('\n'));
}

// A Save whose retention file stays locked waits for the lock once, within
// the bound, for all its writes: no copy is stopped or started, the file is
// left as it was and the warning names the lock's holder. Once the lock is
// free, the next Save writes.
void CasterConfigDialogTest::lockedSettingsWaitOncePerSave()
{
    // The dialog may wait at most 1000 ms for the settings file's lock.
    const int boundMs = 1000;
    PurgeEnvironment environment = PurgeControl::Environment();
    environment.settingsLockWaitMs = boundMs;
    PurgeControl::SetEnvironment(environment);
    const QString ini = m_Sandbox->Ini();
    RecordEarlierCopies();
    WriteIni(ini, "LOGSET", 0);
    // The test process takes the lock itself; tryLock(0) fails at once rather than waiting, so a
    // lock already held elsewhere stops the test.
    QLockFile holder(ini + ".lock");
    QVERIFY(holder.tryLock(0));
    CasterConfigDialog dialog;
    LogSet(dialog)->setChecked(true);
    dialog.show();
    FillValid(dialog);

    QElapsedTimer clock;
    clock.start();
    {
        // If the Save waited without a bound, the watchdog would remove the lock after
        // kSlowWorkMs, so the click returns and the time check fails instead of hanging; leaving
        // the block stops the watchdog.
        const LockWatchdog watchdog(ini + ".lock");
        QTest::mouseClick(Child<QPushButton>(dialog, "m_SaveBtn"), Qt::LeftButton);
    }
    const qint64 elapsed = clock.elapsed();

    // One wait for all writes stays under 2000 ms; a separate 1000 ms wait for each of two or more
    // keys would reach the limit and fail.
    QVERIFY2(elapsed < 2 * boundMs, qPrintable(QString::number(elapsed)));
    QCOMPARE(m_Sandbox->controller->calls, QStringList());
    // The LOGSET=0 written before opening is still there, and no day count was written.
    QCOMPARE(IniState(ini), QString("GGA= LOG= LOGSET=0"));
    // The reason names the holder, this test process, by its pid and application name, with 1000
    // ms shown as 1 s.
    const QString reason = QString("its lock file %1.lock, held by process %2 (%3), was not free within 1 s")
                               .arg(ini)
                               .arg(QCoreApplication::applicationPid())
                               .arg(QCoreApplication::applicationName());
    QCOMPARE(m_Boxes->Boxes().size(), 1);
    QCOMPARE(m_Boxes->Boxes()[0].text,
             U("无法将保留天数保存到 %1（%2），以下清理程序未启动：PurgewellGGA, PurgewellNtripLog, PurgewellKYVLog。")
                 .arg(ini, reason));
    const QString log = LogText(*m_Log);
    QVERIFY2(log.contains("[err] Cannot write LOGSET to " + ini + ": " + reason + "\n"), qPrintable(log));

    // With the lock free, the same dialog writes all three keys on the next Save and shows no box.
    holder.unlock();
    m_Boxes->Clear();
    dialog.show();
    FillValid(dialog);
    QTest::mouseClick(Child<QPushButton>(dialog, "m_SaveBtn"), Qt::LeftButton);
    QCOMPARE(m_Boxes->Boxes().size(), 0);
    QCOMPARE(IniState(ini), QString("GGA=30 LOG=7 LOGSET=1"));
}

// Retention switched off while the file's lock is held: the copies are
// stopped as always, the file keeps LOGSET=1 and no copy is left recorded,
// and the warning says so, so that the next opening, which shows retention
// on, surprises no one.
void CasterConfigDialogTest::retentionOffNotSavedIsTold_data()
{
    QTest::addColumn<bool>("days");
    QTest::addColumn<bool>("english");
    QTest::addColumn<QString>("warning");  // %1: the file, %2: the reason
    const QString off = U("无法将日志存储设置（关闭）保存到 %1（%2），但清理程序已停止。");
    QTest::newRow("no days given: retention not saved as off, the copies stopped") << false << false << off;
    QTest::newRow("days given: neither the days nor retention off saved")
        << true << false << U("无法将保留天数保存到 %1（%2）。\n") + off;
    QTest::newRow("in English")
        << false << true << "Log storage could not be saved as off to %1 (%2), although its purge programs were stopped.";
}

void CasterConfigDialogTest::retentionOffNotSavedIsTold()
{
    QFETCH(bool, days);
    QFETCH(bool, english);
    QFETCH(QString, warning);
    PurgeEnvironment environment = PurgeControl::Environment();
    // A shorter bound, 200 ms, which the reason shows as 0.2 s.
    environment.settingsLockWaitMs = 200;
    PurgeControl::SetEnvironment(environment);
    const QString ini = m_Sandbox->Ini();
    RecordEarlierCopies();
    // With LOGSET=1 the dialog opens with retention on, so switching it off is a real change.
    WriteIni(ini, "LOGSET", 1);
    QLockFile holder(ini + ".lock");
    QVERIFY(holder.tryLock(0));
    QTranslator translator;
    if (english) {
        QVERIFY(translator.load(QCoreApplication::applicationDirPath() + "/orvane_en.qm"));
        QCoreApplication::installTranslator(&translator);
    }
    CasterConfigDialog dialog;
    QVERIFY(LogSet(dialog)->isChecked());
    LogSet(dialog)->setChecked(false);
    dialog.show();
    FillValid(dialog);
    // With both day fields empty there are no days to save, so the only failed write is LOGSET.
    if (!days) {
        Edit(dialog, "m_GGASaveDaysLineEdit")->clear();
        Edit(dialog, "m_LogSaveDaysLineEdit")->clear();
    }

    {
        const LockWatchdog watchdog(ini + ".lock");
        QTest::mouseClick(Child<QPushButton>(dialog, "m_SaveBtn"), Qt::LeftButton);
    }
    if (english)
        QCoreApplication::removeTranslator(&translator);

    // The stops happen although nothing could be written, and each program's .pid record is
    // removed afterwards.
    QCOMPARE(m_Sandbox->controller->calls,
             (QStringList{"stop D/PurgewellGGA 501", "stop D/PurgewellNtripLog 502", "stop D/PurgewellKYVLog 503"}));
    for (const char* program : {"PurgewellGGA", "PurgewellNtripLog", "PurgewellKYVLog"})
        QVERIFY2(!QFileInfo::exists(m_Sandbox->appDir + "/" + program + ".pid"), program);
    QCOMPARE(IniState(ini), QString("GGA= LOG= LOGSET=1"));
    const QString reason = QString("its lock file %1.lock, held by process %2 (%3), was not free within 0.2 s")
                               .arg(ini)
                               .arg(QCoreApplication::applicationPid())
                               .arg(QCoreApplication::applicationName());
    QCOMPARE(m_Boxes->Boxes().size(), 1);
    QCOMPARE(m_Boxes->Boxes()[0].icon, QMessageBox::Warning);
    QCOMPARE(m_Boxes->Boxes()[0].text, warning.arg(ini, reason));
    // The next opening shows what the file says.
    holder.unlock();
    // A new dialog reads LOGSET=1 and opens with retention on, as the warning told the operator to
    // expect.
    CasterConfigDialog next;
    QVERIFY(LogSet(next)->isChecked());
}

void CasterConfigDialogTest::loginCountValidator_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kept");  // what typing it leaves in the field
    QTest::addColumn<bool>("accepted");
    QTest::newRow("0") << "0" << "0" << true;
    QTest::newRow("7") << "7" << "7" << true;
    QTest::newRow("10") << "10" << "10" << true;
    // 05 is not acceptable, and typing it keeps only the 0: the validator takes no digit after a
    // leading zero, so the 5 is dropped as typed.
    QTest::newRow("05 stops at the leading zero") << "05" << "0" << false;
    QTest::newRow("letters are refused") << "1a" << "1" << false;
}

void CasterConfigDialogTest::loginCountValidator()
{
    QFETCH(QString, typed);
    QFETCH(QString, kept);
    QFETCH(bool, accepted);
    CasterConfigDialog dialog;
    QLineEdit* edit = Edit(dialog, "m_UserLoginCountLineEdit");
    int position = 0;
    QString text = typed;
    // validate() on the whole text decides acceptance; keyClicks then types it key by key, and
    // each key the validator rejects leaves the field unchanged, giving kept.
    QCOMPARE(edit->validator()->validate(text, position) == QValidator::Acceptable, accepted);
    edit->clear();
    QTest::keyClicks(edit, typed);
    QCOMPARE(edit->text(), kept);
}

// Builds the application object and runs the private slots in declaration order, calling init and
// cleanup around each test function.
QTEST_MAIN(CasterConfigDialogTest)
#include "CasterConfigDialogTest.moc"
