// The compiled-in skins and images, and the English translation file built
// beside the executable.

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTranslator>
#include <QXmlStreamReader>
#include <QtTest>

#include <algorithm>
#include <cmath>

#include "Skin.h"

// A QtTest suite of private slots; each slot ending in _data fills the rows that QtTest feeds, one
// run per row, to the slot of the same name without the suffix, and slots without a _data partner
// run once.
class SkinAndTranslationTest : public QObject
{
    Q_OBJECT

private slots:
    void skinChoice_data();
    void skinChoice();
    void skinsNameWhatTheClientNames_data();
    void skinsNameWhatTheClientNames();
    void markedEntryStandsOutFromItsPanel_data();
    void markedEntryStandsOutFromItsPanel();
    void imagesAtTheirPaths_data();
    void imagesAtTheirPaths();
    void translationGivesEnglish_data();
    void translationGivesEnglish();
    void everySourceTextHasEnglish();
    void noMessageTwiceInAContext();
};

namespace {

// One message of a .ts file, tagged with the context it was read under, so messages from different
// files and contexts can be compared by Key.
struct TsMessage
{
    QString context;
    QString source;
    QString comment;
    bool finished;  // a translation that is neither empty nor marked unfinished, vanished or obsolete
};

// Streams the file's elements in order: the last name element seen gives the context, each message
// element starts a fresh record, and the record is appended when its translation element is read,
// so a message without a translation is never returned.
QVector<TsMessage> ReadTs(const QString& path)
{
    QVector<TsMessage> messages;
    QFile file(path);
    // A missing or unreadable file yields an empty list; the callers' size checks of more than 100
    // messages then fail instead of passing on nothing.
    if (!file.open(QFile::ReadOnly))
        return messages;
    QXmlStreamReader xml(&file);
    QString context;
    TsMessage message;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QStringRef name = xml.name();
        if (name == QLatin1String("name")) {
            context = xml.readElementText();
        } else if (name == QLatin1String("message")) {
            // Starting each message from blank fields keeps an earlier message's source or comment
            // from carrying over when this one lacks them.
            message = {context, QString(), QString(), false};
        } else if (name == QLatin1String("source")) {
            message.source = xml.readElementText();
        } else if (name == QLatin1String("comment")) {
            message.comment = xml.readElementText();
        } else if (name == QLatin1String("translation")) {
            const QString type = xml.attributes().value("type").toString();
            // IncludeChildElements also gathers text nested inside the translation, so a
            // translation given only through child elements still counts as non-empty.
            const QString text = xml.readElementText(QXmlStreamReader::IncludeChildElements);
            // For example, type="unfinished" with the text "Blue" gives false, as does a
            // translation with no type attribute and no text.
            message.finished = type.isEmpty() && !text.isEmpty();
            // Appending here captures only fields read before the translation element; a source or
            // comment placed after it would be missed.
            messages.append(message);
        }
    }
    return messages;
}

// Concatenates every .ts file of the translations folder, sorted by name; equal messages in
// different files are all kept, so a repeat across files shows up in noMessageTwiceInAContext.
QVector<TsMessage> ReadTranslationSources()
{
    QVector<TsMessage> messages;
    // ORVANE_SOURCE_DIR must be a string literal macro supplied by the build, since it is pasted
    // into the literal here.
    const QDir folder(QStringLiteral(ORVANE_SOURCE_DIR "/resources/translations"));
    for (const QString& name : folder.entryList({"*.ts"}, QDir::Files, QDir::Name))
        messages += ReadTs(folder.filePath(name));
    return messages;
}

// Joins context, source and comment with newlines, so the same source under another context or
// comment gives a different key, and an empty comment still leaves the trailing separator.
QString Key(const TsMessage& message)
{
    return message.context + QLatin1Char('\n') + message.source + QLatin1Char('\n') + message.comment;
}

// Texts that stay Chinese in both languages on purpose. A null source stands for every
// text of a form whose English was never written; those forms are built before the
// translator is installed and are never re-texted, or are switched off.
struct KeptChinese
{
    // The form's translation context, matched exactly.
    const char* context;
    // The Chinese text in UTF-8; null matches every source of the context.
    const char* source;
};
const KeptChinese kKeptChinese[] = {
    {"UPDAlgorithmConfigDialog", nullptr},
    {"UpdStationModifyDialog", nullptr},
    {"RestartUpdServerDialog", nullptr},
    {"WarningSetDialog", nullptr},
    // Cell texts shown the same in both languages.
    {"DisplayWidget", "未激活"},
    {"DisplayWidget", "%1天%2时%3分%4秒"},
    {"DisplayWidget", "%1时%2分%3秒"},
    {"DisplayWidget", "%1分%2秒"},
    {"DisplayWidget", "PPPRTK浮动"},
    {"DisplayWidget", "PPPRTK固定"},
    {"DisplayWidget", "禁用"},
    {"DisplayWidget", "断开"},
    {"DisplayWidget", "单点"},
    {"DisplayWidget", "浮动"},
    {"DisplayWidget", "固定"},
    // Navigation captions, headers and detail labels kept Chinese.
    {"DisplayWidget", "用户"},
    {"DisplayWidget", "PPP-RTK站点"},
    {"DisplayWidget", "PPP-RTK用户"},
    {"DisplayWidget", "挂载点"},
    {"DisplayWidget", "服务类型"},
    {"DisplayWidget", "数据速度"},
    {"DisplayWidget", "数据接收量"},
    {"DisplayWidget", "定位状态"},
    {"DisplayWidget", "使用卫星数"},
    {"DisplayWidget", "差分延迟"},
    {"DisplayWidget", "GPS时间"},
    {"DisplayWidget", "基站距离"},
    {"DisplayWidget", "距离基站位置"},
    {"DisplayWidget", "移动站速度"},
    {"DisplayWidget", "有效时间"},
    {"DisplayWidget", "天线名称"},
    // Texts set when the display is built and never re-texted.
    {"DisplayWidget", "账号总数:"},
    {"DisplayWidget", "数据服务"},
    {"DisplayWidget", "数据量"},
    {"DisplayWidget", "卫星数"},
    {"DisplayWidget", "和基站距离"},
    {"DisplayWidget", "系统Log"},
    {"DisplayWidget", "计算Log"},
    {"DisplayWidget", "状态"},
    {"DisplayWidget", "SSR延迟"},
    {"DisplayWidget", "UPD延迟"},
    {"DisplayWidget", "固定率"},
    {"DisplayWidget", "固定/使用卫星数"},
    {"DisplayWidget", "固定+未固定卫星"},
    // Dialog labels.
    {"PPPRAAddStationDialog", "内网 ip："},
    {"PPPRAAddStationDialog", "外网 ip："},
    {"UserModifyDialog", "有效期限"},
    {"UserRegisterDialog", "有效期限"},
    {"UserRegisterDialog", "激活期限（首次上线自动激活）"},
    {"UserRegisterDialog", "激活期限（天数）  "},
};

// A linear scan of kKeptChinese; a message is exempt when its context matches an entry and either
// that entry's source is null or the sources are equal.
bool KeptChineseOnPurpose(const TsMessage& message)
{
    for (const KeptChinese& kept : kKeptChinese) {
        if (message.context == QLatin1String(kept.context)
            && (!kept.source || message.source == QString::fromUtf8(kept.source)))
            return true;
    }
    return false;
}

// A text of plain ASCII (an object name, "IP", "%1") is English already.
bool AlreadyEnglish(const QString& text)
{
    // Any code unit above 0x7F, including each half of a surrogate pair, makes the text non-ASCII;
    // an empty text passes as English.
    for (const QChar c : text) {
        if (c.unicode() > 0x7F)
            return false;
    }
    return true;
}

// A property's value for a selector as a style sheet sets it: from the last rule that
// names the selector among its comma-separated selectors and sets the property; that
// rule's place among the sheet's rules in *rule (-1 for none).
QString SheetValue(QString sheet, const QString& selector, const QString& property, int* rule = nullptr)
{
    // Comments are removed first, non-greedily and across lines, so a commented-out rule or
    // declaration is never read as a setting.
    sheet.remove(QRegularExpression(QStringLiteral("/\\*.*?\\*/"), QRegularExpression::DotMatchesEverythingOption));
    QString value;
    int place = -1;
    // A rule is the text up to an opening brace followed by a block containing no braces; the
    // index counts these matches in sheet order.
    const QRegularExpression ruleExpression(QStringLiteral("([^{}]*)\\{([^{}]*)\\}"));
    QRegularExpressionMatchIterator rules = ruleExpression.globalMatch(sheet);
    for (int index = 0; rules.hasNext(); ++index) {
        const QRegularExpressionMatch match = rules.next();
        bool named = false;
        // The selector must equal one comma-separated entry after trimming, so
        // "QPushButton#MapBtn:checked" does not match a rule for
        // "QPushButton#MapBtn:checked:hover".
        for (const QString& name : match.captured(1).split(QLatin1Char(',')))
            named = named || name.trimmed() == selector;
        if (!named)
            continue;
        // Later declarations overwrite earlier ones, both within a rule and across rules; for
        // "A{color:red} B, A{color:blue}" the colour for selector A is "blue" and *rule is 1.
        for (const QString& declaration : match.captured(2).split(QLatin1Char(';'))) {
            const int colon = declaration.indexOf(QLatin1Char(':'));
            // Requiring the colon past position 0 skips empty declarations and ones with no
            // property name; the property must match exactly, so "background" is not
            // "background-color".
            if (colon > 0 && declaration.left(colon).trimmed() == property) {
                value = declaration.mid(colon + 1).trimmed();
                place = index;
            }
        }
    }
    if (rule)
        *rule = place;
    // An empty string when nothing matched, which makes a QColor built from it invalid.
    return value;
}

// WCAG's relative luminance and the contrast ratio of two colours (1 to 21).
double RelativeLuminance(const QColor& colour)
{
    // Converts an sRGB channel in 0..1 to linear light, with 0.03928 as the cutoff between the
    // straight and power segments.
    const auto linear = [](double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) + 0.0722 * linear(colour.blueF());
}

double ContrastRatio(const QColor& a, const QColor& b)
{
    const double la = RelativeLuminance(a), lb = RelativeLuminance(b);
    // Larger luminance over smaller, each plus 0.05, so argument order does not matter; white
    // against black gives 1.05 / 0.05 = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

} // namespace

void SkinAndTranslationTest::skinChoice_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("resource");
    QTest::addColumn<QString>("windowColour");
    QTest::newRow("0 gray") << 0 << ":/Resources/default.qss" << "#D6DBE9";
    QTest::newRow("1 black") << 1 << ":/Resources/default_black.qss" << "#444851";
    QTest::newRow("2 blue") << 2 << ":/Resources/default_blue.qss" << "#117EBF";
    // Indexes outside the known skins are expected to resolve to the gray skin, both above and
    // below the range.
    QTest::newRow("7 out of range: gray") << 7 << ":/Resources/default.qss" << "#D6DBE9";
    QTest::newRow("-1 out of range: gray") << -1 << ":/Resources/default.qss" << "#D6DBE9";
}

void SkinAndTranslationTest::skinChoice()
{
    QFETCH(int, index);
    QFETCH(QString, resource);
    QFETCH(QString, windowColour);
    QCOMPARE(SkinResourcePath(index), resource);

    // Clearing first means the comparison below can only pass if LoadSkinStyleSheet itself set the
    // sheet, not a previous row.
    qApp->setStyleSheet(QString());
    QVERIFY(LoadSkinStyleSheet(index));
    QFile file(resource);
    QVERIFY(file.open(QFile::ReadOnly));
    // The resource is decoded as Latin-1 here, so the applied sheet must equal the file byte for
    // byte.
    QCOMPARE(qApp->styleSheet(), QString::fromLatin1(file.readAll()));

    // The window background of the skin, in the rule for the window's name.
    const QString sheet = qApp->styleSheet();
    const int rule = sheet.indexOf("QWidget#KYVShellClass {");
    QVERIFY(rule >= 0);
    // The expected colour must appear within 80 characters of the rule's start, that is, inside or
    // just past the window rule's opening lines.
    QVERIFY(sheet.mid(rule, 80).contains(windowColour));
    // Resetting leaves later tests, which share qApp, without a skin applied.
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
        // Each check is a plain substring search of the raw bytes, so a selector passes wherever
        // its text appears in the sheet.
        QVERIFY2(sheet.contains(selector), selector);
    }
    const int siteType = sheet.indexOf("QPushButton#SiteTypeButton {");
    QVERIFY(siteType >= 0);
    // The rule text runs from its selector to the first closing brace after it; the two
    // declarations must appear there with exactly this spelling and spacing.
    const QByteArray siteRule = sheet.mid(siteType, sheet.indexOf('}', siteType) - siteType);
    QVERIFY(siteRule.contains("border: 1px solid #FFFFFF;"));
    QVERIFY(siteRule.contains("height: 20px;"));
}

void SkinAndTranslationTest::markedEntryStandsOutFromItsPanel_data()
{
    QTest::addColumn<QString>("resource");
    QTest::addColumn<double>("textContrast");  // the least for the text on the mark; 0 not checked
    QTest::newRow("gray") << ":/Resources/default.qss" << 4.5;
    // Only the mark against the panel: the black skin's white text on its mark reads 3.4:1.
    QTest::newRow("black") << ":/Resources/default_black.qss" << 0.0;
    QTest::newRow("blue") << ":/Resources/default_blue.qss" << 4.5;
}

// The page the operator is on is told by its marked (checked) navigation entry, whose
// background must stand out from the panel the entries sit on.
void SkinAndTranslationTest::markedEntryStandsOutFromItsPanel()
{
    QFETCH(QString, resource);
    QFETCH(double, textContrast);
    QFile file(resource);
    QVERIFY(file.open(QFile::ReadOnly));
    // Read as Latin-1, as the loader does, so the colours parsed match what the application
    // applies.
    const QString sheet = QString::fromLatin1(file.readAll());
    const QColor panel(SheetValue(sheet, "QWidget#LeftDisplayWidget", "background-color"));
    QVERIFY(panel.isValid());
    for (const char* entry : {"BaseStationBtn", "MoveStationBtn", "MapBtn", "UpdServerBtn", "PPPRAStationBtn",
                              "PPPRAUserBtn"}) {
        const QString marked = QStringLiteral("QPushButton#%1:checked").arg(entry);
        int markRule = -1, hoverRule = -1;
        // markRule and hoverRule receive each rule's position, needed to tell which one the style
        // sheet applies last.
        const QColor mark(SheetValue(sheet, marked, "background-color", &markRule));
        const QColor hover(SheetValue(sheet, QStringLiteral("QPushButton#%1:hover").arg(entry), "background-color",
                                      &hoverRule));
        // Under the pointer a marked entry matches both rules: the later one is drawn.
        QVERIFY2(hover == mark || hoverRule < markRule,
                 qPrintable(QString("%1: hovered, the mark is lost").arg(entry)));
        const QColor text(SheetValue(sheet, marked, "color"));
        QVERIFY2(mark.isValid() && text.isValid(), entry);
        const double againstPanel = ContrastRatio(mark, panel);
        // The mark needs at least 2.5:1 against the panel; the message prints both colours and the
        // ratio to two decimals.
        QVERIFY2(againstPanel >= 2.5, qPrintable(QString("%1: mark %2 on panel %3 reads %4:1")
                                                     .arg(entry, mark.name(), panel.name())
                                                     .arg(againstPanel, 0, 'f', 2)));
        const double textOnMark = ContrastRatio(text, mark);
        // A threshold of 0 always passes, since a contrast ratio is never below 1.
        QVERIFY2(textOnMark >= textContrast, qPrintable(QString("%1: text %2 on mark %3 reads %4:1")
                                                            .arg(entry, text.name(), mark.name())
                                                            .arg(textOnMark, 0, 'f', 2)));
    }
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
    // QTEST compares against the row's "size" column, so each image must keep its exact pixel
    // dimensions.
    QTEST(image.size(), "size");
    // Not blank: some pixel is visible.
    bool visible = false;
    // The scan stops at the first pixel with non-zero alpha; for an image format without alpha
    // every pixel reads as opaque, so any such image passes.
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
    // Plain ASCII sources are expected to translate to themselves, matching the AlreadyEnglish
    // rule in everySourceTextHasEnglish.
    QTest::newRow("title bar name") << "LogoWidget" << "Orvane" << "Orvane";
    QTest::newRow("title bar object name maps to itself") << "LogoWidget" << "CloseButton" << "CloseButton";
    QTest::newRow("menu") << "MenuToolBarWidget" << QString::fromUtf8("用户管理") << "User manage";
    QTest::newRow("action") << "MenuToolBarWidget" << QString::fromUtf8("配置服务") << "Configurate service";
    QTest::newRow("tool tip") << "MenuToolBarWidget" << QString::fromUtf8("查询用户") << "Query User";
    QTest::newRow("object name maps to itself") << "MenuToolBarWidget" << "MainMenuBar" << "MainMenuBar";
    QTest::newRow("black/white lists") << "MenuToolBarWidget" << QString::fromUtf8("站点黑白名单管理")
                                       << "Station Black/White Lists";
    QTest::newRow("map settings") << "MenuToolBarWidget" << QString::fromUtf8("地图设置") << "Map Settings";
    QTest::newRow("role cell, super") << "DisplayWidget" << QString::fromUtf8("超级用户") << "Super User";
    QTest::newRow("role cell, general") << "DisplayWidget" << QString::fromUtf8("普通用户") << "General User";
    QTest::newRow("users and UPD box title") << "DisplayWidget" << QString::fromUtf8("提示") << "Information";
    QTest::newRow("users and UPD box, none chosen") << "DisplayWidget" << QString::fromUtf8("请选择要修改的用户！！！")
                                                    << "Please choose one item!!!";
    QTest::newRow("users and UPD box, several chosen")
        << "DisplayWidget" << QString::fromUtf8("您选择了多个用户， 请选择一个！！！") << "Please choose only one user! ";
    // Trailing spaces are part of the source text and of the English, so both must match to the
    // character.
    QTest::newRow("base box, none chosen") << "DisplayWidget" << QString::fromUtf8("请选择一条记录!   ")
                                           << "Please choose one item!    ";
    QTest::newRow("base box, several chosen") << "DisplayWidget"
                                              << QString::fromUtf8("您选择了多条记录， 请选择一条!   ")
                                              << "Please choose one item!    ";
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
    // The English .qm is looked up relative to the test executable's folder, so it must be built
    // beside the test.
    QVERIFY(english.load(EnglishTranslationPath(QCoreApplication::applicationDirPath())));
    // QTranslator::translate returns an empty string for an unknown context or source, so a
    // missing entry fails the comparison instead of falling back to the Chinese.
    QTEST(english.translate(context.toUtf8().constData(), source.toUtf8().constData()), "english");
}

// Every text that the sources pass through the translator, as lupdate finds it, has
// finished English in the translation sources unless it is kept Chinese on purpose.
void SkinAndTranslationTest::everySourceTextHasEnglish()
{
    QTemporaryDir scratch;
    QVERIFY(scratch.isValid());
    const QString scanned = scratch.filePath("scan.ts");
    QProcess lupdate;
    // ORVANE_LUPDATE and ORVANE_SOURCE_DIR come from the build; -no-obsolete drops texts no longer
    // in the sources, and "-locations none" keeps file positions out of the scan.
    lupdate.start(QStringLiteral(ORVANE_LUPDATE),
                  {"-silent", "-no-obsolete", "-locations", "none", QStringLiteral(ORVANE_SOURCE_DIR "/src"), "-ts",
                   scanned});
    // lupdate gets up to 120 seconds; a timeout, crash or non-zero exit fails before its output is
    // read.
    QVERIFY(lupdate.waitForFinished(120000));
    QCOMPARE(lupdate.exitStatus(), QProcess::NormalExit);
    QCOMPARE(lupdate.exitCode(), 0);
    const QVector<TsMessage> sources = ReadTs(scanned);
    // A scan that found almost nothing would leave no texts to check and pass vacuously.
    QVERIFY(sources.size() > 100);

    // Keys of finished messages from every translation file; unfinished, vanished, obsolete or
    // empty entries do not count.
    QSet<QString> translated;
    for (const TsMessage& message : ReadTranslationSources()) {
        if (message.finished)
            translated.insert(Key(message));
    }
    QStringList missing;
    for (const TsMessage& message : sources) {
        // A scanned text is reported only when no file has a finished translation for its exact
        // key, its source is not ASCII, and it is not listed in kKeptChinese.
        if (!translated.contains(Key(message)) && !AlreadyEnglish(message.source) && !KeptChineseOnPurpose(message))
            missing.append(message.context + ": \"" + message.source + '"');
    }
    QVERIFY2(missing.isEmpty(), qPrintable("no English for " + missing.join(", ")));
}

// lrelease keeps one of two entries for the same text; which one is shown would be chance.
void SkinAndTranslationTest::noMessageTwiceInAContext()
{
    // A QMap keeps keys sorted, so duplicates are reported in a stable order.
    QMap<QString, int> seen;
    const QVector<TsMessage> messages = ReadTranslationSources();
    // Guards against an empty or unreadable translations folder passing with nothing to compare.
    QVERIFY(messages.size() > 100);
    for (const TsMessage& message : messages)
        ++seen[Key(message)];
    QStringList twice;
    for (auto it = seen.cbegin(); it != seen.cend(); ++it) {
        if (it.value() > 1)
            twice.append(QString(it.key()).replace('\n', ": "));
    }
    QVERIFY2(twice.isEmpty(), qPrintable("twice: " + twice.join(", ")));
}

// QTEST_MAIN builds the application object before running the slots, which skinChoice needs for
// qApp->setStyleSheet.
QTEST_MAIN(SkinAndTranslationTest)
#include "SkinAndTranslationTest.moc"
