// The client's start-up, run by this program's main() as the client's main runs it,
// after a user locale with a decimal comma is chosen through the environment: a base and
// a rover fill give the cell, detail and map-script texts of the "C" locale, and the
// other start-up steps are in effect. The locale is built by localedef into a private
// folder (LOCPATH) before the application object reads the environment, so this program
// has no QTEST_MAIN.
#include <QtTest>

#include <algorithm>
#include <clocale>
#include <memory>

#include <spawn.h>
#include <sys/wait.h>

#include <QApplication>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>

#include "CrashHandler.h"
#include "DisplayWidget.h"
#include "KYVDefines.h"
#include "StartUp.h"
#include "StationRows.h"
#include "WebMapBackend.h"
#include "support/DisplayAnswers.h"

extern char** environ;

namespace {

class StandInMapView : public QWidget
{
    Q_OBJECT

signals:
    void loadFinished(bool ok);
};

// Keeps every script the display sends to the web maps.
class ScriptSink : public WebMapBackend
{
public:
    QWidget* CreateView(KYV_MAP_TYPE) override { return new StandInMapView; }
    void LoadPage(QWidget*, const QUrl&) override {}
    void RunScript(QWidget*, const QString& script) override { scripts << script; }
    QStringList scripts;
};

QString g_SkipReason;
std::unique_ptr<QTemporaryDir> g_LocaleDir;

// Builds de_DE.UTF-8 and selects it through the environment, as a user's session
// would. Empty, or why that cannot be done here.
QString SelectCommaLocale()
{
    g_LocaleDir = std::make_unique<QTemporaryDir>();
    if (!g_LocaleDir->isValid())
        return "no temporary folder for the locale";
    QByteArray target = g_LocaleDir->filePath("de_DE.UTF-8").toLocal8Bit();
    char program[] = "localedef";
    char input[] = "-i";
    char source[] = "de_DE";
    char charmapFlag[] = "-f";
    char charmap[] = "UTF-8";
    char* args[] = {program, input, source, charmapFlag, charmap, target.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, program, nullptr, nullptr, args, environ) != 0)
        return "localedef is missing";
    int status = 0;
    if (waitpid(pid, &status, 0) != pid)
        return "localedef did not finish";
    // 1: written with warnings.
    if (!WIFEXITED(status) || WEXITSTATUS(status) > 1)
        return "localedef cannot build de_DE here (its sources come with Debian's locales package)";
    qputenv("LOCPATH", g_LocaleDir->path().toLocal8Bit());
    qputenv("LC_ALL", "de_DE.UTF-8");
    return QString();
}

QStringList Row(const QAbstractItemModel& model, int row)
{
    QStringList texts;
    for (int column = 0; column < model.columnCount(); ++column)
        texts << model.index(row, column).data().toString();
    return texts;
}

// The texts a base and a rover fill give: their table rows, their detail panels and the
// scripts of the map (the fills' own draws of stations that came online, then the map
// page drawn from the tables).
QStringList FillTexts()
{
    ScriptSink sink;
    SetWebMapBackend(&sink);
    QStringList texts;
    {
        DisplayWidget display;
        display.MapBtnClickedSlot();
        display.DeviceLoginLogoutSlot("JD01", 0, 0);
        display.DeviceLoginLogoutSlot("R1", 1, 0);

        StationInfoMsg::BaseStationInfoResponse bases;
        StationInfoMsg::BaseStationInfo* base = bases.add_base_station_info();
        base->set_access_point("JD01");
        base->set_online_status(1);
        base->set_cumulative_data(1536);
        base->mutable_base_station_blh()->set_b(30.508472);
        base->mutable_base_station_blh()->set_l(-121.125);
        base->mutable_base_station_blh()->set_h(20);
        OrvaneTest::FillBases(display, bases, 1);

        StationInfoMsg::RoverStationInfoResponse rovers;
        StationInfoMsg::RoverStationInfo* rover = rovers.add_rover_station_info();
        rover->set_rover_station_name("R1");
        rover->set_cumulative_data(3 * 1048576 / 2);
        rover->set_diff_time(1.5);
        rover->set_speed(2.5);
        *rover->mutable_base_station_blh() = base->base_station_blh();
        rover->mutable_rover_station_blh()->set_b(30.6);
        rover->mutable_rover_station_blh()->set_l(-121.0123456);
        rover->mutable_rover_station_blh()->set_h(4.25);
        rover->mutable_gps_time()->set_second(12.5);
        OrvaneTest::FillRovers(display, rovers, 1);

        for (const char* prefix : {"Base", "Rover"}) {
            auto* table = display.findChild<QTableView*>(QString(prefix) + "TableView");
            auto* detail = display.findChild<QTableView*>(QString(prefix) + "DetailTable");
            if (!table || !detail)
                return {QString("no table ") + prefix};
            if (QString(prefix) == "Base")
                display.SetAddBaseStationInfo(table->model()->index(0, 0));
            else
                display.SetAddMoveStationInfo(table->model()->index(0, 0));
            texts << Row(*table->model(), 0);
            for (int row = 0; row < detail->model()->rowCount(); ++row)
                texts << detail->model()->index(row, 1).data().toString();
        }
        display.MapBtnClickedSlot();
        texts << sink.scripts;
    }
    SetWebMapBackend(nullptr);
    return texts;
}

} // namespace

class StartUpTest : public QObject
{
    Q_OBJECT

private slots:
    void textsAsInTheCLocale();
    void otherStepsInEffect();
};

void StartUpTest::textsAsInTheCLocale()
{
    if (!g_SkipReason.isEmpty())
        QSKIP(qPrintable(g_SkipReason));
    const QStringList started = FillTexts();

    std::setlocale(LC_ALL, "C");
    const QStringList plain = FillTexts();
    std::setlocale(LC_ALL, "");
    SetUpProcessLocale();

    // The texts themselves, printf's among them, as the "C" locale writes them.
    for (const char* text : {"20.000000", "4.250000", "1.500KB", "1.500M", "30°30'30.499200\"",
                             "-121°00'44.444160\"",
                             "draw_base_station(\"JD01\",30.50847200,-121.12500000,20.00000000,0,20000)",
                             "draw_move_station(\"R1\",30.60000000,-121.01234560,4.25000000,0)"})
        QVERIFY2(plain.contains(QString::fromUtf8(text)), text);
    // Text by text, so that a failure names the first that differs.
    for (int i = 0; i < std::max(started.size(), plain.size()); ++i)
        QCOMPARE(started.value(i), plain.value(i));
}

// The steps around the locale's: crash handling (the process not dumpable), the
// application font, the attribute the web engine needs.
void StartUpTest::otherStepsInEffect()
{
    QVERIFY(CrashDumpFilterInstalled());
    QVERIFY(!ProcessIsDumpable());
    QCOMPARE(QApplication::font().family(), QString("Times New Roman"));
    QVERIFY(QCoreApplication::testAttribute(Qt::AA_ShareOpenGLContexts));
}

int main(int argc, char* argv[])
{
    g_SkipReason = SelectCommaLocale();
    if (g_SkipReason.isEmpty()) {
        // The locale the application object will set from the environment.
        std::setlocale(LC_ALL, "");
        if (PrintfText("%.1f", 1.5) != QLatin1String("1,5"))
            g_SkipReason = "de_DE.UTF-8 gives no decimal comma here";
        std::setlocale(LC_ALL, "C");
    }
    const std::unique_ptr<QApplication> app = StartApplication(argc, argv);
    StartUpTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "StartUpTest.moc"
