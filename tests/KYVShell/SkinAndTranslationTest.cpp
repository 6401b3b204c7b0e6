// The compiled-in skins and images, and the English translation file built
// beside the executable.

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QTranslator>
#include <QtTest>

#include "Skin.h"

class SkinAndTranslationTest : public QObject
{
    Q_OBJECT

private slots:
    void skinChoice_data();
    void skinChoice();
    void skinsNameWhatTheClientNames_data();
    void skinsNameWhatTheClientNames();
    void imagesAtTheirPaths_data();
    void imagesAtTheirPaths();
    void translationGivesEnglish_data();
    void translationGivesEnglish();
};

void SkinAndTranslationTest::skinChoice_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("resource");
    QTest::addColumn<QString>("windowColour");
    QTest::newRow("0 gray") << 0 << ":/Resources/default.qss" << "#D6DBE9";
    QTest::newRow("1 black") << 1 << ":/Resources/default_black.qss" << "#444851";
    QTest::newRow("2 blue") << 2 << ":/Resources/default_blue.qss" << "#117EBF";
    QTest::newRow("7 out of range: gray") << 7 << ":/Resources/default.qss" << "#D6DBE9";
    QTest::newRow("-1 out of range: gray") << -1 << ":/Resources/default.qss" << "#D6DBE9";
}

void SkinAndTranslationTest::skinChoice()
{
    QFETCH(int, index);
    QFETCH(QString, resource);
    QFETCH(QString, windowColour);
    QCOMPARE(SkinResourcePath(index), resource);

    qApp->setStyleSheet(QString());
    QVERIFY(LoadSkinStyleSheet(index));
    QFile file(resource);
    QVERIFY(file.open(QFile::ReadOnly));
    QCOMPARE(qApp->styleSheet(), QString::fromLatin1(file.readAll()));

    // The window background of the skin, in the rule for the window's name.
    const QString sheet = qApp->styleSheet();
    const int rule = sheet.indexOf("QWidget#KYVShellClass {");
    QVERIFY(rule >= 0);
    QVERIFY(sheet.mid(rule, 80).contains(windowColour));
    qApp->setStyleSheet(QString());
}

void SkinAndTranslationTest::skinsNameWhatTheClientNames_data()
{
    QTest::addColumn<QString>("resource");
    QTest::newRow("gray") << ":/Resources/default.qss";
    QTest::newRow("black") << ":/Resources/default_black.qss";
    QTest::newRow("blue") << ":/Resources/default_blue.qss";
}

void SkinAndTranslationTest::skinsNameWhatTheClientNames()
{
    QFETCH(QString, resource);
    QFile file(resource);
    QVERIFY(file.open(QFile::ReadOnly));
    const QByteArray sheet = file.readAll();
    // Taken as Latin-1 by the loader: keep the skins ASCII.
    for (char c : sheet) {
        QVERIFY(static_cast<unsigned char>(c) < 0x80);
    }
    const char* selectors[] = {
        "QMenuBar", "QMenu", "QToolButton", "QPushButton", "QTableView", "QHeaderView", "QTabBar", "QLineEdit",
        "QComboBox", "QTextEdit", "#KYVShellClass", "#StatusWidget", "#CloseButton", "#MaxButton", "#MinButton",
        "#SkinButton", "#LeftDisplayWidget", "#StationWidget", "#QueryWidget", "#UPDServerWidget",
        "#PPPRAStationWidget", "#PPPRAUserWidget", "#RLBottomWidget", "#BaseStationBtn", "#MoveStationBtn",
        "#MapBtn", "#UpdServerBtn", "#PPPRAStationBtn", "#PPPRAUserBtn", "#StationTabWidget", "#UPDLBTabWidget"};
    for (const char* selector : selectors) {
        QVERIFY2(sheet.contains(selector), selector);
    }
    const int siteType = sheet.indexOf("QPushButton#SiteTypeButton {");
    QVERIFY(siteType >= 0);
    const QByteArray siteRule = sheet.mid(siteType, sheet.indexOf('}', siteType) - siteType);
    QVERIFY(siteRule.contains("border: 1px solid #FFFFFF;"));
    QVERIFY(siteRule.contains("height: 20px;"));
}

void SkinAndTranslationTest::imagesAtTheirPaths_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QSize>("size");
    QTest::newRow("logo") << ":/Resources/logo.PNG" << QSize(31, 31);
    for (const char* name : {"close_button", "min_button", "not_max_button", "max_button", "skin_button"}) {
        QTest::newRow(name) << QString(":/Resources/sysbutton/%1.png").arg(name) << QSize(24, 24);
    }
    for (const char* name : {"RouteLogin", "LogOff", "Config", "Restart", "SiteManage", "SiteStopBase",
                             "SiteStopRover", "UserRegister", "UserQuery", "UserModify", "UserDelete", "BaiduMap",
                             "GoogleMap", "SiteMap", "Language", "Chinese", "English", "About", "StopBase",
                             "StopRover", "SearchUser"}) {
        QTest::newRow(name) << QString(":/Resources/MenuPng/%1.png").arg(name) << QSize(32, 32);
    }
    QTest::newRow("online") << ":/Resources/status_online.png" << QSize(20, 20);
    QTest::newRow("offline") << ":/Resources/status_offline.png" << QSize(20, 20);
    QTest::newRow("about, Chinese") << ":/Resources/about_logo_cn.png" << QSize(231, 121);
    QTest::newRow("about, English") << ":/Resources/about_logo_en.png" << QSize(231, 121);
}

void SkinAndTranslationTest::imagesAtTheirPaths()
{
    QFETCH(QString, path);
    QImage image(path);
    QVERIFY2(!image.isNull(), qPrintable(path));
    QTEST(image.size(), "size");
    // Not blank: some pixel is visible.
    bool visible = false;
    for (int y = 0; y < image.height() && !visible; ++y) {
        for (int x = 0; x < image.width() && !visible; ++x) {
            visible = qAlpha(image.pixel(x, y)) > 0;
        }
    }
    QVERIFY(visible);
}

void SkinAndTranslationTest::translationGivesEnglish_data()
{
    QTest::addColumn<QString>("context");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("english");
    QTest::newRow("title bar skin") << "LogoWidget" << QString::fromUtf8("蓝") << "Blue";
    QTest::newRow("title bar name") << "LogoWidget" << "Orvane" << "Orvane";
    QTest::newRow("title bar object name maps to itself") << "LogoWidget" << "CloseButton" << "CloseButton";
    QTest::newRow("menu") << "MenuToolBarWidget" << QString::fromUtf8("用户管理") << "User manage";
    QTest::newRow("action") << "MenuToolBarWidget" << QString::fromUtf8("配置服务") << "Configurate service";
    QTest::newRow("tool tip") << "MenuToolBarWidget" << QString::fromUtf8("查询用户") << "Query User";
    QTest::newRow("object name maps to itself") << "MenuToolBarWidget" << "MainMenuBar" << "MainMenuBar";
    QTest::newRow("black/white lists: no English") << "MenuToolBarWidget" << QString::fromUtf8("站点黑白名单管理")
                                                   << QString();
    QTest::newRow("map settings: no English") << "MenuToolBarWidget" << QString::fromUtf8("地图设置") << QString();
    QTest::newRow("UPD station: refused port") << "UpdStationRegisterDialog"
                                               << QString::fromUtf8("端口号必须是0到65535之间的整数")
                                               << "Port must be a whole number from 0 to 65535";
    QTest::newRow("PPP-RA station: refused coordinate") << "PPPRAAddStationDialog" << QString::fromUtf8("坐标必须是数字")
                                                        << "Coordinates must be numbers";
    QTest::newRow("PPP-RA login: refused port") << "PPPRALoginDialog"
                                                << QString::fromUtf8("端口号必须是0到65535之间的整数")
                                                << "Port must be a whole number from 0 to 65535";
}

void SkinAndTranslationTest::translationGivesEnglish()
{
    QFETCH(QString, context);
    QFETCH(QString, source);
    QTranslator english;
    QVERIFY(english.load(EnglishTranslationPath(QCoreApplication::applicationDirPath())));
    QTEST(english.translate(context.toUtf8().constData(), source.toUtf8().constData()), "english");
}

QTEST_MAIN(SkinAndTranslationTest)
#include "SkinAndTranslationTest.moc"
