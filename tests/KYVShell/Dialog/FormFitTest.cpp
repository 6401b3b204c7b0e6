// The dialogs' forms have fixed positions and sizes: nothing stretches when a
// text grows. Every label, button and box text must fit the box the form gives
// it, in Chinese and in English, with the font the client sets at start-up.
#include <QtTest>

#include <QAbstractButton>
#include <QApplication>
#include <QFont>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTranslator>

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
    const auto check = [&](QWidget* w, const QString& text, int need) {
        if (text.isEmpty() || !w->isVisibleTo(form) || need <= w->width())
            return;
        found << QString("%1 \"%2\": needs %3 px, has %4").arg(w->objectName(), text).arg(need).arg(w->width());
    };
    for (QLabel* label : form->findChildren<QLabel*>())
        if (!label->wordWrap() && label->pixmap(Qt::ReturnByValue).isNull())
            check(label, label->text(), label->sizeHint().width());
    for (QAbstractButton* button : form->findChildren<QAbstractButton*>()) {
        // Push buttons centre their text; a check box or radio button needs its indicator too.
        const int text = button->fontMetrics().horizontalAdvance(button->text());
        const bool plain = qobject_cast<QPushButton*>(button) != nullptr;
        check(button, button->text(), plain ? text + 8 : button->sizeHint().width());
    }
    for (QGroupBox* box : form->findChildren<QGroupBox*>())
        check(box, box->title(), box->fontMetrics().horizontalAdvance(box->title()) + 16);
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
    for (size_t i = 0; i < Forms().size(); ++i) {
        QTest::newRow(QByteArray(Forms()[i].name) + " in Chinese") << int(i) << false;
        QTest::newRow(QByteArray(Forms()[i].name) + " in English") << int(i) << true;
    }
}

void FormFitTest::textsFitTheirBoxes()
{
    QFETCH(int, form);
    QFETCH(bool, english);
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
    QVERIFY2(overflows.isEmpty(), qPrintable(overflows.join("\n")));
}

QTEST_MAIN(FormFitTest)
#include "FormFitTest.moc"
