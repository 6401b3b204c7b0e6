// The dialogs the main window already relies on: login and logout, map
// centre and about box, on their own and, for the map centre and the about
// box, through a main window against the test peer over loopback.
#include <QtTest>

#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextDocument>

#include "AboutSoftDialog.h"
#include "LoginOutDialog.h"
#include "MapSetDialog.h"
#include "DisplayWidget.h"
#include "KYVShell.h"
#include "MenuToolBarWidget.h"
#include "RemoteLoginDialog.h"
#include "Skin.h"
#include "support/ChildWidget.h"
#include "support/PeerWindowCases.h"
#include "support/TestPeer.h"
#include "support/WindowFixture.h"

using OrvaneTest::Child;
using OrvaneTest::ConfigText;
using OrvaneTest::kWaitMs;
using OrvaneTest::PeerFrame;

namespace {

// The text a label of that format shows for text: markup read as a label reads it.
QString Shown(const QString& text, Qt::TextFormat format)
{
    // Plain text, or automatic format where Qt's rich-text guess finds no markup, is shown exactly
    // as given. Anything else goes through a QTextDocument, so tags and entities collapse the way
    // a label renders them. For example, "<b>x</b>" read as automatic comes out as "x", while
    // "A&B" comes out unchanged.
    if (format == Qt::PlainText || (format == Qt::AutoText && !Qt::mightBeRichText(text)))
        return text;
    QTextDocument document;
    document.setHtml(text);
    return document.toPlainText();
}

// Holds the last arguments of RemoteLoginInSignal and how many times it fired. The port starts at
// -1, so an expected 0 can only come from a real emission.
struct LoginValues
{
    QString ip;
    int port = -1;
    QString user;
    QString pwd;
    int count = 0;
};

} // namespace

// The fixture calls it makes (PrepareWindows, NewPeer, StartWindow, StartLoggedIn, DeleteWindow,
// StopPeer, m_Window, m_Peer) come from PeerWindowCases. Cases that only build a dialog ignore the
// window and the peer.
class DialogsTest : public OrvaneTest::PeerWindowCases
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void remoteLoginMasksPasswordAndEmitsAsEntered_data();
    void remoteLoginMasksPasswordAndEmitsAsEntered();
    void remoteLoginFillAndLanguageSwitch();
    void logoutConfirmation();
    void mapCentre_data();
    void mapCentre();
    void mapCentreCancelEmitsNothing();
    void aboutVersionsAndLogo();
    void aboutServerVersionFitsItsBox_data();
    void aboutServerVersionFitsItsBox();
    void mapCentreReachesDisplayAtStartAndOnChange();
    void aboutEntryAsksServerVersionThenShowsClientVersion();
};

void DialogsTest::initTestCase()
{
    // Runs once for the whole run, before any case.
    PrepareWindows();
}

void DialogsTest::init()
{
    // Every case gets a fresh peer, including those that test a dialog on its own.
    NewPeer();
}

void DialogsTest::cleanup()
{
    // Undoes init and any window a case started: the window goes first, then the peer.
    DeleteWindow();
    StopPeer();
}

void DialogsTest::remoteLoginMasksPasswordAndEmitsAsEntered_data()
{
    QTest::addColumn<QString>("portText");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("ip");
    QTest::newRow("all filled") << "8097" << 8097 << "127.0.0.1";
    // The dialog still emits when the port edit holds no number, and it sends 0 as the port.
    QTest::newRow("port not a number reads 0") << "80x" << 0 << "127.0.0.1";
    // An empty IP also empties the user and password edits (see the two setText calls below), so
    // this row clicks login with all four edits empty.
    QTest::newRow("empty edits still emit") << "" << 0 << "";
}

void DialogsTest::remoteLoginMasksPasswordAndEmitsAsEntered()
{
    QFETCH(QString, portText);
    QFETCH(int, port);
    QFETCH(QString, ip);
    RemoteLoginDialog dialog;
    QVERIFY(dialog.isModal());
    // The password edit must mask what is typed before anything is entered.
    auto* pwd = Child<QLineEdit>(dialog, "m_RemotePwdLineEdit");
    QCOMPARE(pwd->echoMode(), QLineEdit::Password);

    LoginValues seen;
    // Each emission overwrites the values and adds one to count, so count 1 after one click proves
    // exactly one emission.
    connect(&dialog, &RemoteLoginDialog::RemoteLoginInSignal,
            [&](QString i, int p, QString u, QString w) { seen = {i, p, u, w, seen.count + 1}; });
    dialog.show();
    Child<QLineEdit>(dialog, "m_RemoteIPLineEdit")->setText(ip);
    Child<QLineEdit>(dialog, "m_RemotePortLineEdit")->setText(portText);
    // User and password follow whether the row's IP is empty, so only the last row sends empty
    // credentials.
    Child<QLineEdit>(dialog, "m_RemoteUserLineEdit")->setText(ip.isEmpty() ? "" : "admin");
    pwd->setText(ip.isEmpty() ? "" : "s3cret");
    QTest::mouseClick(Child<QPushButton>(dialog, "m_RemoteLoginInBtn"), Qt::LeftButton);
    QCOMPARE(seen.count, 1);
    QCOMPARE(seen.ip, ip);
    QCOMPARE(seen.port, port);
    QCOMPARE(seen.user, ip.isEmpty() ? QString() : QString("admin"));
    // Not QCOMPARE: a password never reaches the test's output.
    QVERIFY2(seen.pwd == (ip.isEmpty() ? QString() : QString("s3cret")), "another password was emitted (not printed)");
    // After emitting, the dialog hides itself.
    QVERIFY(!dialog.isVisible());
}

void DialogsTest::remoteLoginFillAndLanguageSwitch()
{
    RemoteLoginDialog dialog;
    // FillLoginFields takes the port last and as a number; the port edit shows it as the text
    // "2101".
    dialog.FillLoginFields("10.0.0.2", "op", "pw", 2101);
    QCOMPARE(Child<QLineEdit>(dialog, "m_RemoteIPLineEdit")->text(), QString("10.0.0.2"));
    QCOMPARE(Child<QLineEdit>(dialog, "m_RemotePortLineEdit")->text(), QString("2101"));
    QCOMPARE(Child<QLineEdit>(dialog, "m_RemoteUserLineEdit")->text(), QString("op"));
    // QVERIFY2 with a fixed message keeps the password out of the log, as below.
    QVERIFY2(Child<QLineEdit>(dialog, "m_RemotePwdLineEdit")->text() == "pw", "another password was filled in (not printed)");

    // Re-texting empties the edits (the window refills them); the title stays.
    dialog.SwitchLanguage("english");
    // All four edits must be empty after the switch, the password included.
    for (const char* name : {"m_RemoteIPLineEdit", "m_RemotePortLineEdit", "m_RemoteUserLineEdit",
                             "m_RemotePwdLineEdit"})
        QCOMPARE(Child<QLineEdit>(dialog, name)->text(), QString());
    QCOMPARE(dialog.windowTitle(), QString::fromUtf8("登录"));

    int emitted = 0;
    // Counts emissions only; the logout button must not emit the login signal.
    connect(&dialog, &RemoteLoginDialog::RemoteLoginInSignal, [&] { ++emitted; });
    dialog.show();
    // The dialog's own logout button closes it without sending anything.
    QTest::mouseClick(Child<QPushButton>(dialog, "m_RemoteLoginOutBtn"), Qt::LeftButton);
    QCOMPARE(emitted, 0);
    QVERIFY(!dialog.isVisible());
}

void DialogsTest::logoutConfirmation()
{
    LoginOutDialog dialog;
    QSignalSpy spy(&dialog, &LoginOutDialog::LoginOutSignal);
    // Yes starts disabled, so a click on it must not emit.
    auto* yes = Child<QPushButton>(dialog, "m_LoginOutYesBtn");
    QVERIFY(!yes->isEnabled());
    dialog.show();
    QTest::mouseClick(yes, Qt::LeftButton);
    QCOMPARE(spy.count(), 0);

    // Once enabled, one click emits exactly once.
    dialog.SetConfirmButtonEnabled(true);
    QTest::mouseClick(yes, Qt::LeftButton);
    QCOMPARE(spy.count(), 1);
    // Yes does not close by itself: the window closes it after the logout.
    QVERIFY(dialog.isVisible());

    // No hides the dialog and emits nothing, so the count stays at 1.
    QTest::mouseClick(Child<QPushButton>(dialog, "m_LoginOutNoBtn"), Qt::LeftButton);
    QCOMPARE(spy.count(), 1);
    QVERIFY(!dialog.isVisible());

    // Disabling works again after the button has been enabled, leaving it as it started.
    dialog.SetConfirmButtonEnabled(false);
    QVERIFY(!yes->isEnabled());
}

void DialogsTest::mapCentre_data()
{
    QTest::addColumn<double>("longitude");
    QTest::addColumn<double>("latitude");
    QTest::addColumn<double>("shownLongitude");
    QTest::addColumn<double>("shownLatitude");
    // The spin boxes hold two decimals: 121.473701 is shown as 121.47 and 31.230416 as 31.23.
    QTest::newRow("rounded to two decimals") << 121.473701 << 31.230416 << 121.47 << 31.23;
    // Out-of-range input is clamped by the spin boxes: longitude 200 becomes 180 and latitude -95
    // becomes -90.
    QTest::newRow("clamped to the ranges") << 200.0 << -95.0 << 180.0 << -90.0;
}

void DialogsTest::mapCentre()
{
    QFETCH(double, longitude);
    QFETCH(double, latitude);
    QFETCH(double, shownLongitude);
    QFETCH(double, shownLatitude);
    // The centre comes in through the constructor and is shown before the dialog is opened.
    MapSetDialog dialog(nullptr, longitude, latitude);
    QSignalSpy spy(&dialog, &MapSetDialog::MapSetSignal);
    QCOMPARE(Child<QDoubleSpinBox>(dialog, "LongitudedoubleSpinBox")->value(), shownLongitude);
    QCOMPARE(Child<QDoubleSpinBox>(dialog, "LatitudedoubleSpinBox")->value(), shownLatitude);
    dialog.show();
    QTest::mouseClick(Child<QPushButton>(dialog, "ConfirmButton"), Qt::LeftButton);
    QCOMPARE(spy.count(), 1);
    // The signal carries the values the spin boxes show, not the raw values given to the
    // constructor.
    QCOMPARE(spy.first().at(0).toDouble(), shownLongitude);
    QCOMPARE(spy.first().at(1).toDouble(), shownLatitude);
    QVERIFY(!dialog.isVisible());
}

void DialogsTest::mapCentreCancelEmitsNothing()
{
    MapSetDialog dialog(nullptr, 10.0, 20.0);
    QSignalSpy spy(&dialog, &MapSetDialog::MapSetSignal);
    dialog.show();
    // The value is changed the way an edit would change it, then the change is cancelled.
    Child<QDoubleSpinBox>(dialog, "LongitudedoubleSpinBox")->setValue(11.0);
    QTest::mouseClick(Child<QPushButton>(dialog, "CancelButton"), Qt::LeftButton);
    QCOMPARE(spy.count(), 0);
    QVERIFY(!dialog.isVisible());
    // What was typed stays for the next opening.
    QCOMPARE(Child<QDoubleSpinBox>(dialog, "LongitudedoubleSpinBox")->value(), 11.0);
}

void DialogsTest::aboutVersionsAndLogo()
{
    AboutSoftDialog dialog;
    auto* logo = Child<QLabel>(dialog, "m_LogoLabel");
    // The logo label has no picture until ShowLanguageLogo is called.
    QVERIFY(logo->pixmap(Qt::ReturnByValue).isNull());
    dialog.SetClientVersion("V1.2.5");
    dialog.SetServerVersion("S 2.0");
    QCOMPARE(Child<QLabel>(dialog, "m_ClientNumLabel")->text(), QString("V1.2.5"));
    QCOMPARE(Child<QLabel>(dialog, "m_ServerNumLabel")->text(), QString("S 2.0"));

    // With false, a 231 by 121 picture appears. With true, a different picture must replace it,
    // checked by comparing the two images.
    dialog.ShowLanguageLogo(false);
    QVERIFY(!logo->pixmap(Qt::ReturnByValue).isNull());
    const QImage chinese = logo->pixmap(Qt::ReturnByValue).toImage();
    QCOMPARE(chinese.size(), QSize(231, 121));
    dialog.ShowLanguageLogo(true);
    QVERIFY(logo->pixmap(Qt::ReturnByValue).toImage() != chinese);

    // Re-texting empties the version numbers and keeps the picture.
    dialog.SwitchLanguage("chinese");
    QCOMPARE(Child<QLabel>(dialog, "m_ClientNumLabel")->text(), QString());
    QCOMPARE(Child<QLabel>(dialog, "m_ServerNumLabel")->text(), QString());
    QVERIFY(!logo->pixmap(Qt::ReturnByValue).isNull());
}

void DialogsTest::aboutServerVersionFitsItsBox_data()
{
    QTest::addColumn<QString>("version");
    // Non-negative values are indexes passed to LoadSkinStyleSheet.
    QTest::addColumn<int>("skin");  // -1 none
    QTest::addColumn<QString>("sheetAfter");  // a style sheet set once the version is shown
    QTest::addColumn<bool>("whole");
    // Long enough to overflow the label box, so the long rows expect an elided version.
    const QString longVersion = "orvane_testpeer sample caster 2.7.13 (build 2026-12-15, loopback)";
    const QString largerFont = "QLabel { font-size: 24px; }";
    QTest::newRow("a short version, shown whole") << "S 2.0" << -1 << QString() << true;
    QTest::newRow("a short version, gray skin") << "S 2.0" << 0 << QString() << true;
    QTest::newRow("a long version, elided") << longVersion << -1 << QString() << false;
    QTest::newRow("a long version, gray skin") << longVersion << 0 << QString() << false;
    QTest::newRow("a long version, blue skin") << longVersion << 2 << QString() << false;
    // The larger font arrives only after SetServerVersion, so any elision must be redone with the
    // font in use when the label is drawn.
    QTest::newRow("a long version, a larger font set after it") << longVersion << -1 << largerFont << false;
    // With whole set, Shown must return the exact input, so the label must not render the tags.
    QTest::newRow("a version holding markup, shown as written") << "<b>x</b>" << -1 << QString() << true;
    // An ampersand must also come back unchanged, both on the label and in its tool tip.
    QTest::newRow("a version holding an ampersand, shown as written") << "A&B" << -1 << QString() << true;
}

// The version label keeps its box: a version too long for it is cut at its end with an
// ellipsis, in the font the label has at the time, and the tool tip holds it whole. Both
// show the version as written: markup in it is never read as markup.
void DialogsTest::aboutServerVersionFitsItsBox()
{
    QFETCH(QString, version);
    QFETCH(int, skin);
    QFETCH(QString, sheetAfter);
    QFETCH(bool, whole);
    // Clears any style sheet left by an earlier row before this row loads its own.
    qApp->setStyleSheet(QString());
    if (skin >= 0)
        QVERIFY(LoadSkinStyleSheet(skin));
    AboutSoftDialog dialog;
    auto* label = Child<QLabel>(dialog, "m_ServerNumLabel");
    // The box is taken before the version is set, so the later comparison shows the text never
    // resized the label.
    const QRect box = label->geometry();
    dialog.SetServerVersion(version);
    if (!sheetAfter.isEmpty())
        qApp->setStyleSheet(sheetAfter);
    dialog.show();
    // Waits until the dialog is exposed, so the style sheet is applied and the font metrics below
    // are the ones actually drawn with.
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));

    const QString shown = Shown(label->text(), label->textFormat());
    const int needs = label->fontMetrics().horizontalAdvance(shown);
    // The usable width is the contents rectangle minus the margin on both sides.
    const int room = label->contentsRect().width() - 2 * label->margin();
    // Reset before any check, because a failing QCOMPARE returns at once and would otherwise leave
    // the sheet set for the next row.
    qApp->setStyleSheet(QString());
    QCOMPARE(label->geometry(), box);
    // A tool tip is shown as a label of automatic format shows it.
    QCOMPARE(Shown(label->toolTip(), Qt::AutoText), version);
    // Both the whole and the elided text must fit; the message prints the text and both widths
    // when it does not.
    QVERIFY2(needs <= room, qPrintable(QString("\"%1\" needs %2 px, has %3").arg(shown).arg(needs).arg(room)));
    if (whole) {
        QCOMPARE(shown, version);
    } else {
        // An elided version ends in U+2026 (the ellipsis) and keeps at least one character before
        // it.
        QVERIFY2(shown.endsWith(QChar(0x2026)) && shown.size() > 1, qPrintable(shown));
        // Without the ellipsis, the rest of the text must be the start of the full version.
        QVERIFY2(version.startsWith(shown.chopped(1)), qPrintable(shown));
    }

    // Re-texting empties the version, its tool tip too.
    dialog.SwitchLanguage("english");
    QCOMPARE(label->text(), QString());
    QCOMPARE(label->toolTip(), QString());
}

void DialogsTest::mapCentreReachesDisplayAtStartAndOnChange()
{
    // A window on its own, without logging in.
    StartWindow(false);
    auto* display = m_Window->findChild<DisplayWidget*>();
    // The configured centre, handed over during construction.
    QCOMPARE(display->MapCenter(), QPointF(121.5, 31.25));

    // The signal is emitted directly, standing in for the dialog's confirm button, so only the
    // window's reaction to it is tested.
    emit m_Window->findChild<MapSetDialog*>()->MapSetSignal(100.25, 20.5);
    QCOMPARE(display->MapCenter(), QPointF(100.25, 20.5));
    // The saved configuration must hold the new centre, written as a tab after the colon and
    // twelve decimals.
    const QByteArray file = ConfigText();
    QVERIFY2(file.contains("\"longitude\":\t100.250000000000"), file.constData());
    QVERIFY2(file.contains("\"latitude\":\t20.500000000000"), file.constData());
}

void DialogsTest::aboutEntryAsksServerVersionThenShowsClientVersion()
{
    StartLoggedIn();
    auto* about = m_Window->findChild<AboutSoftDialog*>();
    auto* clientVersion = about->findChild<QLabel*>("m_ClientNumLabel");
    // Cleared first, so the text seen at Show tells whether the client version had already been
    // set.
    clientVersion->setText(QString());
    // What the version label says when the dialog appears: the dialog is shown
    // first, the client version set after it.
    QString atShow = "not shown";
    // Records the label's text when the dialog receives its Show event. Returning false lets the
    // event go on to the dialog unchanged.
    struct ShowWatch : QObject
    {
        QLabel* label;
        QString* seen;
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::Show)
                *seen = label->text();
            return false;
        }
    } watch;
    watch.label = clientVersion;
    watch.seen = &atShow;
    about->installEventFilter(&watch);
    // Drops earlier frames, so the wait below only sees what the about entry sends.
    m_Peer->ClearFrames();

    emit m_Window->findChild<MenuToolBarWidget*>()->ShowAboutSoftDlgSignal();
    // Removed right after the entry signal, so no later Show can overwrite atShow.
    about->removeEventFilter(&watch);
    QVERIFY(about->isVisible());
    // Empty at Show and filled afterwards proves the order: the dialog is shown first, then the
    // client version is set.
    QCOMPARE(atShow, QString());
    QCOMPARE(clientVersion->text(), QString("V1.2.5"));
    PeerFrame request;
    // The peer must receive a frame of kind 21 within kWaitMs, and that request carries an empty
    // payload.
    QVERIFY(m_Peer->WaitForKind(21, kWaitMs, &request));
    QVERIFY(request.payload.empty());
}

QTEST_MAIN(DialogsTest)
#include "DialogsTest.moc"
