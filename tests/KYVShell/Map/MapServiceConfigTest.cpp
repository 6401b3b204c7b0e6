// "KYVMapConfig.json": what each service takes from it, what it refuses, and
// the object handed to the page.
#include <QtTest>

#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <sys/stat.h>

#include "support/InChild.h"
#include "support/LogCapture.h"

#include "MapServiceConfig.h"

// Each pair of data and test slots feeds raw JSON bytes to ParseMapServiceConfig for one service
// at a time, then compares the problem texts and the fields that were filled.
// pageScriptIsOneObject checks the script text built from a parsed config. The last pair reads
// through ReadMapServiceConfig from a real path inside a child process.
class MapServiceConfigTest : public QObject
{
    Q_OBJECT

private slots:
    void baidu_data();
    void baidu();
    void tiles_data();
    void tiles();
    void pageScriptIsOneObject();
    void irregularFileRefusedAtOnce_data();
    void irregularFileRefusedAtOnce();
};

namespace {

// Members without braces, so rows can join them to kGoodTiles or other members with a comma before
// Object wraps them. Every problem text is searched for the key's value, so the value must stay a
// text that appears nowhere else.
const QByteArray kGoodBaidu = R"("baidu_script_url": "https://api.example.cn/api?v=2.0", "baidu_key": "SECRETKEY")";
const QByteArray kGoodTiles = R"("tile_url_template": "https://{s}.tiles.example/{z}/{x}/{y}.png")";

// For example, Object(kGoodTiles) gives a JSON object with one member. Rows that must not be an
// object, such as "not JSON" and "an array", pass their bytes without it.
QByteArray Object(const QByteArray& members)
{
    return "{" + members + "}";
}

} // namespace

void MapServiceConfigTest::baidu_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("configured");
    QTest::addColumn<QStringList>("problems");

    QTest::newRow("https address and key") << Object(kGoodBaidu) << true << QStringList();
    QTest::newRow("http to loopback") << Object(R"("baidu_script_url": "http://127.0.0.1:8080/api", "baidu_key": "k")")
                                      << true << QStringList();
    QTest::newRow("http to localhost") << Object(R"("baidu_script_url": "http://localhost/api", "baidu_key": "k")")
                                       << true << QStringList();
    QTest::newRow("http elsewhere refused")
        << Object(R"("baidu_script_url": "http://api.example.cn/api", "baidu_key": "k")") << false
        << QStringList{"baidu_script_url refused"};
    QTest::newRow("other scheme refused")
        << Object(R"j("baidu_script_url": "javascript:alert(1)", "baidu_key": "k")j") << false
        << QStringList{"baidu_script_url refused"};
    QTest::newRow("key missing") << Object(R"("baidu_script_url": "https://a.example/api")") << false
                                 << QStringList{"baidu_key missing"};
    QTest::newRow("key not a text") << Object(R"("baidu_script_url": "https://a.example/api", "baidu_key": 5)")
                                    << false << QStringList{"baidu_key is not a text"};
    QTest::newRow("nothing of Baidu") << Object(kGoodTiles) << false
                                      << QStringList{"baidu_script_url missing", "baidu_key missing"};
    QTest::newRow("not JSON") << QByteArray("{broken") << false << QStringList{"KYVMapConfig.json is not a JSON object"};
    QTest::newRow("an array") << QByteArray("[]") << false << QStringList{"KYVMapConfig.json is not a JSON object"};
}

// Whatever the JSON holds, a parse for Baidu never counts the tiles as configured. The loop checks
// that no problem text repeats the key's value.
void MapServiceConfigTest::baidu()
{
    QFETCH(QByteArray, json);
    QFETCH(bool, configured);
    QFETCH(QStringList, problems);

    QStringList found;
    const MapServiceConfig config = ParseMapServiceConfig(json, MapService::Baidu, &found);
    QCOMPARE(found, problems);
    QCOMPARE(config.BaiduConfigured(), configured);
    QVERIFY(!config.TilesConfigured());
    for (const QString& problem : found)
        QVERIFY(!problem.contains("SECRETKEY"));
}

// Unlike the Baidu address, a template over plain http is accepted for any host. A template
// without {y}, or with the file scheme, is refused and leaves the template empty. A subdomains
// member that is not a text is reported and left empty, while the template is still kept.
void MapServiceConfigTest::tiles_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("subdomains");
    QTest::addColumn<QStringList>("problems");

    QTest::newRow("template alone") << Object(kGoodTiles) << "https://{s}.tiles.example/{z}/{x}/{y}.png" << ""
                                    << QStringList();
    QTest::newRow("all members")
        << Object(kGoodTiles + R"(, "tile_subdomains": "0123", "tile_attribution": "© tiles")")
        << "https://{s}.tiles.example/{z}/{x}/{y}.png" << "0123" << QStringList();
    QTest::newRow("plain http anywhere") << Object(R"("tile_url_template": "http://tiles.example/{z}/{x}/{y}")")
                                         << "http://tiles.example/{z}/{x}/{y}" << "" << QStringList();
    QTest::newRow("no {y}") << Object(R"("tile_url_template": "https://tiles.example/{z}/{x}.png")") << "" << ""
                            << QStringList{"tile_url_template refused"};
    QTest::newRow("file scheme") << Object(R"("tile_url_template": "file:///{z}/{x}/{y}")") << "" << ""
                                 << QStringList{"tile_url_template refused"};
    QTest::newRow("subdomains not a text") << Object(kGoodTiles + R"(, "tile_subdomains": ["a", "b"])")
                                           << "https://{s}.tiles.example/{z}/{x}/{y}.png" << ""
                                           << QStringList{"tile_subdomains is not a text"};
    QTest::newRow("template missing") << Object(kGoodBaidu) << "" << "" << QStringList{"tile_url_template missing"};
}

// The mirror of baidu(): a parse for Tiles never makes Baidu configured. The url and subdomains
// columns are compared even when problems are reported.
void MapServiceConfigTest::tiles()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, url);
    QFETCH(QString, subdomains);
    QFETCH(QStringList, problems);

    QStringList found;
    const MapServiceConfig config = ParseMapServiceConfig(json, MapService::Tiles, &found);
    QCOMPARE(found, problems);
    QCOMPARE(config.tileUrlTemplate, url);
    QCOMPARE(config.tileSubdomains, subdomains);
    QVERIFY(!config.BaiduConfigured());
}

// Both parses write into the same problems list, so a problem from either one fails the isEmpty
// check. The attribution holds a quote and a closing script tag. Reading it back unchanged shows
// that the script carries it as escaped JSON text.
void MapServiceConfigTest::pageScriptIsOneObject()
{
    QStringList problems;
    const QByteArray both = Object(kGoodBaidu + "," + kGoodTiles + R"(, "tile_attribution": "a\"b</script>")");
    const MapServiceConfig baidu = ParseMapServiceConfig(both, MapService::Baidu, &problems);
    const MapServiceConfig tiles = ParseMapServiceConfig(both, MapService::Tiles, &problems);
    QVERIFY(problems.isEmpty());

    // Expects the form "window.KYVMapConfig = {...};", cuts off the prefix and the final
    // semicolon, and parses the rest. The check sits in a lambda that is called at once, because
    // on failure QVERIFY returns from the function it is in, and objectOf must return an object.
    const auto objectOf = [](const QString& script) {
        const QString prefix = "window.KYVMapConfig = ";
        [&] { QVERIFY(script.startsWith(prefix) && script.endsWith(";")); }();
        return QJsonDocument::fromJson(script.mid(prefix.size()).chopped(1).toUtf8()).object();
    };
    const QJsonObject baiduObject = objectOf(MapServiceConfigScript(baidu, MapService::Baidu));
    // QJsonObject::keys() is sorted. The Baidu script carries exactly the two Baidu members and
    // none of the tile members from the same JSON.
    QCOMPARE(baiduObject.keys(), QStringList({"baidu_key", "baidu_script_url"}));
    QCOMPARE(baiduObject.value("baidu_key").toString(), QString("SECRETKEY"));
    const QJsonObject tileObject = objectOf(MapServiceConfigScript(tiles, MapService::Tiles));
    QCOMPARE(tileObject.value("tile_attribution").toString(), QString("a\"b</script>"));
    QCOMPARE(tileObject.value("tile_url_template").toString(), QString("https://{s}.tiles.example/{z}/{x}/{y}.png"));
    // Not configured: an empty object.
    QVERIFY(objectOf(MapServiceConfigScript(MapServiceConfig(), MapService::Baidu)).isEmpty());
}

// A pipe or a device where the file lies would keep the map's start waiting
// in the open or the read: either is read as no file, the reason logged, as
// for a missing file.
void MapServiceConfigTest::irregularFileRefusedAtOnce_data()
{
    QTest::addColumn<QString>("at");
    QTest::addColumn<QString>("said");  // %1: the file's path
    // The same message serves both rows where something other than a regular file lies at the
    // path. The test fills %1 with the temporary path.
    const QString refused = "Google map: no KYVMapConfig.json (%1 is not a regular file), not configured";
    QTest::newRow("a pipe") << "pipe" << refused;
    QTest::newRow("a link to /dev/zero") << "link to /dev/zero" << refused;
    // No file is made for this row, and it reads for Baidu, so the message names the Baidu map and
    // the system's error text.
    QTest::newRow("no file, the Baidu map")
        << "nothing" << "Baidu map: no KYVMapConfig.json (No such file or directory), not configured";
}

// The read runs in a child process. If the read blocked on the pipe or the device, no answer would
// come back and the check on answered fails with why, instead of hanging the whole test run.
void MapServiceConfigTest::irregularFileRefusedAtOnce()
{
    QFETCH(QString, at);
    QFETCH(QString, said);
    QTemporaryDir folder;
    const QString path = folder.filePath("KYVMapConfig.json");
    // A named pipe with no writer: opening it for reading would block.
    if (at == "pipe")
        QCOMPARE(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    else if (at == "link to /dev/zero")
        QVERIFY(QFile::link("/dev/zero", path));
    // Only the missing-file row reads for Baidu. Both rows with an irregular file read for Tiles,
    // which is why their message names the Google map.
    const MapService service = at == "nothing" ? MapService::Baidu : MapService::Tiles;

    QByteArray answer;
    QString why;
    const bool answered = OrvaneTest::InChild(
        [&] {
            OrvaneTest::LogCapture log;
            const MapServiceConfig config = ReadMapServiceConfig(path, service);
            QByteArray lines;
            for (const std::string& line : log.Lines())
                lines += QByteArray::fromStdString(line) + "\n";
            const bool configured = service == MapService::Baidu ? config.BaiduConfigured() : config.TilesConfigured();
            // The answer starts with one line stating whether the service is configured, followed
            // by each captured log line. Both checks below then work on a single byte array that
            // comes back from the child.
            return QByteArray(configured ? "configured\n" : "not configured\n") + lines;
        },
        &answer, &why);
    QVERIFY2(answered, qPrintable(why));

    QVERIFY2(answer.startsWith("not configured\n"), answer.constData());
    // The warning must appear as a whole line with the "[warn] " prefix and the real path put in
    // for %1.
    QVERIFY2(QString::fromUtf8(answer).contains("[warn] " + said.arg(path) + "\n"), answer.constData());
}

QTEST_APPLESS_MAIN(MapServiceConfigTest)
#include "MapServiceConfigTest.moc"
