// The dialogs' forms have fixed positions and sizes: nothing stretches when a
// text grows. Every label, button, box and choice text must fit the box the form
// gives it, in Chinese and in English, with the font the client sets at start-up,
// both bare and under each skin's style sheet, as the operator sees the forms;
// and again after a switch of language at run time, there, on the display's pages
// and among the site map's tools, whose boxes Qt sizes from the texts they had
// when first shown.
#include <QtTest>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFont>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTranslator>

#include <algorithm>
#include <functional>
#include <memory>

#include "AboutSoftDialog.h"
#include "CasterConfigDialog.h"
#include "DisplayWidget.h"
#include "LocalLoginDialog.h"
#include "LoginOutDialog.h"
#include "MapSetDialog.h"
#include "PPPRAAddStationDialog.h"
#include "PPPRALoginDialog.h"
#include "PPPRALogoutDialog.h"
#include "RemoteLoginDialog.h"
#include "RestartServerDialog.h"
#include "RestartUpdServerDialog.h"
#include "SiteWidget.h"
#include "Skin.h"
#include "StationBWListDialog.h"
#include "UPDAlgorithmConfigDialog.h"
#include "UpdStationModifyDialog.h"
#include "UpdStationRegisterDialog.h"
#include "UserDeleteDialog.h"
#include "UserModifyDialog.h"
#include "UserRegisterDialog.h"
#include "WarningSetDialog.h"

namespace {

// Makes one dialog and re-texts it for the language that is installed.
struct FormCase
{
    const char* name;
    std::function<QWidget*()> make;
    std::function<void(QWidget*, const QString&)> retext;
};

template <typename D>
FormCase Form(const char* name)
{
    return {name, [] { return new D(); },
            [](QWidget* d, const QString& language) { static_cast<D*>(d)->SwitchLanguage(language); }};
}

// Dialogs without English keep their Chinese form: re-texting does nothing.
template <typename D>
FormCase ChineseOnlyForm(const char* name)
{
    return {name, [] { return new D(); }, [](QWidget*, const QString&) {}};
}

const std::vector<FormCase>& Forms()
{
    static const std::vector<FormCase> forms = {
        // As the window fills it after the About entry: a server version too long
        // for its box is shown cut to it.
        {"AboutSoftDialog", [] { return new AboutSoftDialog(); },
         [](QWidget* d, const QString& language) {
             auto* about = static_cast<AboutSoftDialog*>(d);
             about->SwitchLanguage(language);
             about->SetClientVersion("V1.2.5");
             about->SetServerVersion("orvane_testpeer sample caster 2.7.13 (build 2026-12-15, loopback)");
         }},
        Form<CasterConfigDialog>("CasterConfigDialog"),
        {"LocalLoginDialog", [] { return new LocalLoginDialog(); },
         [](QWidget* d, const QString&) { static_cast<LocalLoginDialog*>(d)->SwitchLanguage(); }},
        Form<LoginOutDialog>("LoginOutDialog"),
        {"MapSetDialog", [] { return new MapSetDialog(nullptr, 121.5, 31.2); },
         [](QWidget* d, const QString& language) { static_cast<MapSetDialog*>(d)->SwitchLanguage(language); }},
        Form<PPPRAAddStationDialog>("PPPRAAddStationDialog"),
        Form<PPPRALoginDialog>("PPPRALoginDialog"),
        Form<PPPRALogoutDialog>("PPPRALogoutDialog"),
        Form<RemoteLoginDialog>("RemoteLoginDialog"),
        Form<RestartServerDialog>("RestartServerDialog"),
        ChineseOnlyForm<RestartUpdServerDialog>("RestartUpdServerDialog"),
        Form<StationBWListDialog>("StationBWListDialog"),
        ChineseOnlyForm<UPDAlgorithmConfigDialog>("UPDAlgorithmConfigDialog"),
        ChineseOnlyForm<UpdStationModifyDialog>("UpdStationModifyDialog"),
        Form<UpdStationRegisterDialog>("UpdStationRegisterDialog"),
        Form<UserDeleteDialog>("UserDeleteDialog"),
        Form<UserModifyDialog>("UserModifyDialog"),
        Form<UserRegisterDialog>("UserRegisterDialog"),
        Form<WarningSetDialog>("WarningSetDialog"),
    };
    return forms;
}

// The width a combo box needs to show its widest entry whole: what Qt asks for a
// box of the same place and entries that is sized from them.
int ComboWidthNeeded(const QComboBox* combo)
{
    QComboBox probe(combo->parentWidget());
    probe.setObjectName(combo->objectName());
    for (int i = 0; i < combo->count(); ++i)
        probe.addItem(combo->itemText(i));
    probe.setSizeAdjustPolicy(QComboBox::AdjustToContents);
    probe.ensurePolished();
    return probe.sizeHint().width();
}

// Widths a text needs against what the form gives it, and the heights of label
// lines: a label whose box is lower than its line cuts the descenders off.
QStringList Overflows(QWidget* form)
{
    QStringList found;
    const auto check = [&](QWidget* w, const QString& text, int need, int has, const char* what = "") {
        if (text.isEmpty() || !w->isVisibleTo(form) || need <= has)
            return;
        found << QString("%1 \"%2\": needs %3 px%4, has %5").arg(w->objectName(), text).arg(need).arg(what).arg(has);
    };
    for (QLabel* label : form->findChildren<QLabel*>()) {
        if (!label->wordWrap() && label->pixmap(Qt::ReturnByValue).isNull()) {
            check(label, label->text(), label->sizeHint().width(), label->width());
            check(label, label->text(), label->fontMetrics().height(), label->contentsRect().height(), " high");
        }
    }
    for (QAbstractButton* button : form->findChildren<QAbstractButton*>()) {
        auto* push = qobject_cast<QPushButton*>(button);
        if (!push) {
            // A check box or radio button needs its indicator too.
            check(button, button->text(), button->sizeHint().width(), button->width());
            continue;
        }
        // A push button draws its text inside what its frame and padding (a skin's
        // "padding" among them) leave of it, and at least 4 px from either side.
        QStyleOptionButton option;
        option.initFrom(push);
        option.text = push->text();
        option.icon = push->icon();
        option.iconSize = push->iconSize();
        if (push->autoDefault())
            option.features |= QStyleOptionButton::AutoDefaultButton;
        const QRect contents = push->style()->subElementRect(QStyle::SE_PushButtonContents, &option, push);
        check(button, button->text(), push->fontMetrics().horizontalAdvance(push->text()),
              std::min(contents.width(), push->width() - 8));
    }
    for (QGroupBox* box : form->findChildren<QGroupBox*>())
        check(box, box->title(), box->fontMetrics().horizontalAdvance(box->title()) + 16, box->width());
    // A combo box shows its entry beside the arrow, inside its frame.
    for (QComboBox* combo : form->findChildren<QComboBox*>()) {
        if (!combo->isEditable())
            check(combo, combo->currentText(), ComboWidthNeeded(combo), combo->width());
    }
    return found;
}

// The display as a form, on the page its slot shows: its widgets are laid out,
// not placed.
FormCase DisplayForm(const char* name, const char* slot)
{
    return {name,
            [slot] {
                auto* display = new DisplayWidget();
                display->resize(1280, 800);
                QMetaObject::invokeMethod(display, slot);
                return display;
            },
            [](QWidget* w, const QString& language) { static_cast<DisplayWidget*>(w)->SwitchLanguage(language); }};
}

// The painted site map at the size its tests use: its painting lays its tools out
// in a box of their own at the top right (the show's first painting does); the
// display's switch re-texts it.
FormCase SiteMapForm()
{
    return {"Site map",
            [] {
                auto* map = new SiteWidget();
                map->InitUi();
                map->resize(900, 600);
                return map;
            },
            [](QWidget* w, const QString&) { static_cast<SiteWidget*>(w)->RetranslateUi(); }};
}

const std::vector<FormCase>& DisplayForms()
{
    static const std::vector<FormCase> forms = {
        DisplayForm("Display, base station page", "BaseStationBtnClickedSlot"),
        DisplayForm("Display, rover page", "MoveStationBtnClickedSlot"),
        DisplayForm("Display, caster user page", "QueryActionTriggredSlot"),
        SiteMapForm(),
    };
    return forms;
}

// Shows the form, so that Qt sizes what it sizes once, and lays it out.
void ShowAndLayOut(QWidget* form)
{
    form->show();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QCoreApplication::processEvents();
}

} // namespace

class FormFitTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void textsFitTheirBoxes_data();
    void textsFitTheirBoxes();
    void textsFitAfterASwitch_data();
    void textsFitAfterASwitch();
};

void FormFitTest::initTestCase()
{
    QApplication::setFont(QFont("Times New Roman"));
}

void FormFitTest::textsFitTheirBoxes_data()
{
    QTest::addColumn<int>("form");
    QTest::addColumn<bool>("english");
    QTest::addColumn<int>("skin");  // -1 none
    const std::pair<int, const char*> skins[] = {{-1, ""}, {0, ", gray skin"}, {1, ", black skin"}, {2, ", blue skin"}};
    for (size_t i = 0; i < Forms().size(); ++i) {
        for (const auto& skin : skins) {
            QTest::newRow(QByteArray(Forms()[i].name) + " in Chinese" + skin.second) << int(i) << false << skin.first;
            QTest::newRow(QByteArray(Forms()[i].name) + " in English" + skin.second) << int(i) << true << skin.first;
        }
    }
}

void FormFitTest::textsFitTheirBoxes()
{
    QFETCH(int, form);
    QFETCH(bool, english);
    QFETCH(int, skin);
    qApp->setStyleSheet(QString());
    if (skin >= 0)
        QVERIFY(LoadSkinStyleSheet(skin));
    QTranslator translator;
    if (english) {
        QVERIFY(translator.load(QCoreApplication::applicationDirPath() + "/orvane_en.qm"));
        QCoreApplication::installTranslator(&translator);
    }
    const FormCase& c = Forms()[size_t(form)];
    std::unique_ptr<QWidget> dialog(c.make());
    c.retext(dialog.get(), english ? "english" : "chinese");
    dialog->ensurePolished();
    const QStringList overflows = Overflows(dialog.get());
    if (english)
        QCoreApplication::removeTranslator(&translator);
    qApp->setStyleSheet(QString());
    QVERIFY2(overflows.isEmpty(), qPrintable(overflows.join("\n")));
}

void FormFitTest::textsFitAfterASwitch_data()
{
    QTest::addColumn<int>("form");  // negative: the display form -1 - form
    QTest::addColumn<bool>("toEnglish");
    QTest::addColumn<int>("skin");  // -1 none
    const std::pair<int, const char*> skins[] = {{-1, ""}, {0, ", gray skin"}, {1, ", black skin"}, {2, ", blue skin"}};
    for (int i = -int(DisplayForms().size()); i < int(Forms().size()); ++i) {
        const QByteArray name = i < 0 ? DisplayForms()[size_t(-1 - i)].name : Forms()[size_t(i)].name;
        for (const auto& skin : skins) {
            QTest::newRow(name + " switched to English" + skin.second) << i << true << skin.first;
            QTest::newRow(name + " switched to Chinese" + skin.second) << i << false << skin.first;
        }
    }
}

void FormFitTest::textsFitAfterASwitch()
{
    QFETCH(int, form);
    QFETCH(bool, toEnglish);
    QFETCH(int, skin);
    qApp->setStyleSheet(QString());
    if (skin >= 0)
        QVERIFY(LoadSkinStyleSheet(skin));
    QTranslator translator;
    QVERIFY(translator.load(QCoreApplication::applicationDirPath() + "/orvane_en.qm"));
    const FormCase& c = form < 0 ? DisplayForms()[size_t(-1 - form)] : Forms()[size_t(form)];
    // Built and shown in the other language, then switched as the menu switches.
    if (!toEnglish)
        QCoreApplication::installTranslator(&translator);
    std::unique_ptr<QWidget> widget(c.make());
    c.retext(widget.get(), toEnglish ? "chinese" : "english");
    ShowAndLayOut(widget.get());
    if (toEnglish)
        QCoreApplication::installTranslator(&translator);
    else
        QCoreApplication::removeTranslator(&translator);
    c.retext(widget.get(), toEnglish ? "english" : "chinese");
    ShowAndLayOut(widget.get());
    const QStringList overflows = Overflows(widget.get());
    QCoreApplication::removeTranslator(&translator);
    widget.reset();
    qApp->setStyleSheet(QString());
    QVERIFY2(overflows.isEmpty(), qPrintable(overflows.join("\n")));
}

QTEST_MAIN(FormFitTest)
#include "FormFitTest.moc"
