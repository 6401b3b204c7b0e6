// The dialogs' forms have fixed positions and sizes: nothing stretches when a
// text grows. Every label, button and box text must fit the box the form gives
// it, in Chinese and in English, with the font the client sets at start-up, both
// bare and under each skin's style sheet, as the operator sees the forms.
#include <QtTest>

#include <QAbstractButton>
#include <QApplication>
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
#include "LocalLoginDialog.h"
#include "LoginOutDialog.h"
#include "MapSetDialog.h"
#include "PPPRAAddStationDialog.h"
#include "PPPRALoginDialog.h"
#include "PPPRALogoutDialog.h"
#include "RemoteLoginDialog.h"
#include "RestartServerDialog.h"
#include "RestartUpdServerDialog.h"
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
    std::function<QDialog*()> make;
    std::function<void(QDialog*, const QString&)> retext;
};

template <typename D>
FormCase Form(const char* name)
{
    return {name, [] { return new D(); },
            [](QDialog* d, const QString& language) { static_cast<D*>(d)->SwitchLanguage(language); }};
}

// Dialogs without English keep their Chinese form: re-texting does nothing.
template <typename D>
FormCase ChineseOnlyForm(const char* name)
{
    return {name, [] { return new D(); }, [](QDialog*, const QString&) {}};
}

const std::vector<FormCase>& Forms()
{
    static const std::vector<FormCase> forms = {
        Form<AboutSoftDialog>("AboutSoftDialog"),
        Form<CasterConfigDialog>("CasterConfigDialog"),
        {"LocalLoginDialog", [] { return new LocalLoginDialog(); },
         [](QDialog* d, const QString&) { static_cast<LocalLoginDialog*>(d)->SwitchLanguage(); }},
        Form<LoginOutDialog>("LoginOutDialog"),
        {"MapSetDialog", [] { return new MapSetDialog(nullptr, 121.5, 31.2); },
         [](QDialog* d, const QString& language) { static_cast<MapSetDialog*>(d)->SwitchLanguage(language); }},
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

// Widths a text needs against what the form gives it. Heights are left out:
// they follow the fallback font of the Chinese glyphs, not the form.
QStringList Overflows(QWidget* form)
{
    QStringList found;
    const auto check = [&](QWidget* w, const QString& text, int need, int has) {
        if (text.isEmpty() || !w->isVisibleTo(form) || need <= has)
            return;
        found << QString("%1 \"%2\": needs %3 px, has %4").arg(w->objectName(), text).arg(need).arg(has);
    };
    for (QLabel* label : form->findChildren<QLabel*>())
        if (!label->wordWrap() && label->pixmap(Qt::ReturnByValue).isNull())
            check(label, label->text(), label->sizeHint().width(), label->width());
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
    return found;
}

} // namespace

class FormFitTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void textsFitTheirBoxes_data();
    void textsFitTheirBoxes();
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
    std::unique_ptr<QDialog> dialog(c.make());
    c.retext(dialog.get(), english ? "english" : "chinese");
    dialog->ensurePolished();
    const QStringList overflows = Overflows(dialog.get());
    if (english)
        QCoreApplication::removeTranslator(&translator);
    qApp->setStyleSheet(QString());
    QVERIFY2(overflows.isEmpty(), qPrintable(overflows.join("\n")));
}

QTEST_MAIN(FormFitTest)
#include "FormFitTest.moc"
