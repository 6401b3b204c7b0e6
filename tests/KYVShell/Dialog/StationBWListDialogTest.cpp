// The black and white lists dialog: the exact JSON of every request, the list
// answer refilling both models, moving names between the lists, and an update
// too large for one frame.
#include <QtTest>

#include <QJsonDocument>
#include <QJsonObject>
#include <QListView>
#include <QPushButton>
#include <QStandardItemModel>

#include "KYVFrameCodec.h"
#include "StationBWListDialog.h"
#include "support/ChildWidget.h"
#include "support/MessageBoxRecorder.h"

using OrvaneTest::Child;

namespace {

// Reads the literal's bytes as UTF-8 explicitly, so the Chinese expectations become the same
// characters the dialog shows and sends.
QString U(const char* text) { return QString::fromUtf8(text); }

// Appends one single-column row per name, in list order. Rows already in the model are kept, so
// calling it twice extends the list instead of replacing it.
void Fill(QStandardItemModel* model, const QStringList& names)
{
    for (const QString& name : names)
        model->appendRow(new QStandardItem(name));
}

// Reads column 0 of each row from top to bottom. An empty model gives an empty list, which
// compares equal to QStringList{} in the checks.
QStringList Texts(const QStandardItemModel* model)
{
    QStringList out;
    for (int row = 0; row < model->rowCount(); ++row)
        out << model->item(row, 0)->text();
    return out;
}

// ClearAndSelect replaces any earlier selection with exactly this row, so the move buttons see one
// selected name in that view and nothing else.
void Select(QListView* view, int row)
{
    view->selectionModel()->select(view->model()->index(row, 0), QItemSelectionModel::ClearAndSelect);
}

// The update of a black list of one name of that many bytes.
QString UpdateText(int nameBytes)
{
    // Builds the exact JSON the dialog sends for a black list of one name and an empty white list.
    // With nameBytes 0 it gives only the fixed part, which updateSizeLimit_data uses to size its
    // rows; 'n' is ASCII, so each character adds exactly one byte.
    return QString("{\"MsgData\":{\"blacklist\":[\"%1\"],\"whitelist\":[]},\"MsgId\":1001}").arg(QString(nameBytes, 'n'));
}

} // namespace

// Each private slot is a Qt Test function. Qt Test calls the matching _data slot first to build a
// table, then runs the test once for each row.
class StationBWListDialogTest : public QObject
{
    Q_OBJECT

private slots:
    void requests_data();
    void requests();
    void replyRefillsModels_data();
    void replyRefillsModels();
    void itemViewDefaults();
    void moves_data();
    void moves();
    void moveThenCancelKeepsTheMoveUntilTheNextAnswer();
    void updateSizeLimit_data();
    void updateSizeLimit();
};

void StationBWListDialogTest::requests_data()
{
    // The code picks, in requests(), one of three direct calls or a click on bn_update.
    QTest::addColumn<int>("request");  // 0 query, 1 add to black, 2 add to white, 3 update
    QTest::addColumn<QString>("station");
    QTest::addColumn<QStringList>("black");
    QTest::addColumn<QStringList>("white");
    QTest::addColumn<QString>("json");
    // The query needs no station and sends MsgData as null with MsgId 1000.
    QTest::newRow("query") << 0 << "" << QStringList{} << QStringList{} << "{\"MsgData\":null,\"MsgId\":1000}";
    // An added name goes out alone under its own key with MsgId 1002. The models are left empty
    // here to show that an add does not read them.
    QTest::newRow("black list") << 1 << "s1" << QStringList{} << QStringList{}
                                << "{\"MsgData\":{\"blacklist\":[\"s1\"]},\"MsgId\":1002}";
    QTest::newRow("white list") << 2 << "s1" << QStringList{} << QStringList{}
                                << "{\"MsgData\":{\"whitelist\":[\"s1\"]},\"MsgId\":1002}";
    // The C++ literal is a"b\c. In the expected JSON the quote and the backslash are each escaped
    // once more.
    QTest::newRow("quote and backslash escaped")
        << 1 << "a\"b\\c" << QStringList{} << QStringList{} << "{\"MsgData\":{\"blacklist\":[\"a\\\"b\\\\c\"]},\"MsgId\":1002}";
    QTest::newRow("Chinese name in UTF-8") << 2 << U("基站一") << QStringList{} << QStringList{}
                                           << U("{\"MsgData\":{\"whitelist\":[\"基站一\"]},\"MsgId\":1002}");
    // An update always sends both arrays, even when they are empty, with MsgId 1001.
    QTest::newRow("update with both lists empty")
        << 3 << "" << QStringList{} << QStringList{} << "{\"MsgData\":{\"blacklist\":[],\"whitelist\":[]},\"MsgId\":1001}";
    // Names go out in model row order (s2 before s1), not sorted.
    QTest::newRow("update names in model order")
        << 3 << "" << QStringList{"s2", "s1"} << QStringList{"s3"}
        << "{\"MsgData\":{\"blacklist\":[\"s2\",\"s1\"],\"whitelist\":[\"s3\"]},\"MsgId\":1001}";
    QTest::newRow("update quote and backslash escaped")
        << 3 << "" << QStringList{"a\"b\\c"} << QStringList{}
        << "{\"MsgData\":{\"blacklist\":[\"a\\\"b\\\\c\"],\"whitelist\":[]},\"MsgId\":1001}";
    QTest::newRow("update Chinese name in UTF-8")
        << 3 << "" << QStringList{} << QStringList{U("基站一"), "s3"}
        << U("{\"MsgData\":{\"blacklist\":[],\"whitelist\":[\"基站一\",\"s3\"]},\"MsgId\":1001}");
}

void StationBWListDialogTest::requests()
{
    QFETCH(int, request);
    QFETCH(QString, station);
    QFETCH(QStringList, black);
    QFETCH(QStringList, white);
    QFETCH(QString, json);
    // A fresh dialog is built for each row, so the models hold only what Fill adds next.
    StationBWListDialog dialog;
    Fill(dialog.m_BlackListModel, black);
    Fill(dialog.m_WhiteListModel, white);
    // Keeps each emitted body so the test can count the requests and read their text and status.
    QList<CommonMsg::MessageBody> sent;
    connect(&dialog, &StationBWListDialog::CommonMsgSignal,
            [&](CommonMsg::MessageBody body) { sent.append(body); });
    // Created before the request, so a box the request raises is recorded in Boxes().
    MessageBoxRecorder boxes;
    dialog.show();
    if (request == 0)
        dialog.QueryBlackWhiteList();
    else if (request == 1)
        dialog.InsertToBlackList(station.toStdString());
    else if (request == 2)
        dialog.InsertToWhiteList(station.toStdString());
    else
        QTest::mouseClick(Child<QPushButton>(dialog, "bn_update"), Qt::LeftButton);
    // Each kind of request emits exactly one message.
    QCOMPARE(sent.size(), 1);
    QCOMPARE(QString::fromStdString(sent.first().msg()), json);
    // Every outgoing request carries ack status 0.
    QCOMPARE(int(sent.first().ack_status()), 0);
    // No request changes the dialog's own lists.
    QCOMPARE(Texts(dialog.m_BlackListModel), black);
    QCOMPARE(Texts(dialog.m_WhiteListModel), white);
    // Only the update raises a box and hides the dialog. The query and the adds leave the dialog
    // open and raise no box.
    if (request == 3) {
        // The update is reported at once, without waiting for the server.
        QCOMPARE(boxes.Boxes().size(), 1);
        QCOMPARE(boxes.Boxes()[0].title, U("更新黑白名单"));
        QCOMPARE(boxes.Boxes()[0].text, U("更新黑白名单成功"));
        QCOMPARE(boxes.Boxes()[0].icon, QMessageBox::Information);
        // The box must belong to the dialog itself, not to some other window.
        QVERIFY(boxes.Boxes()[0].parent == &dialog);
        QVERIFY(!dialog.isVisible());
    } else {
        QCOMPARE(boxes.Boxes().size(), 0);
        QVERIFY(dialog.isVisible());
    }
}

void StationBWListDialogTest::replyRefillsModels_data()
{
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QStringList>("black");
    QTest::addColumn<QStringList>("white");
    QTest::newRow("both lists") << "{\"blacklist\":[\"b1\",\"b2\"],\"whitelist\":[\"w1\"]}"
                                << QStringList{"b1", "b2"} << QStringList{"w1"};
    // A missing key clears that list rather than keeping its old rows.
    QTest::newRow("only white list empties the black list")
        << "{\"whitelist\":[\"w1\"]}" << QStringList{} << QStringList{"w1"};
    // A non-string element such as 5 still takes a row, with empty text.
    QTest::newRow("non-string element becomes an empty row")
        << "{\"blacklist\":[\"b1\",5]}" << QStringList{"b1", ""} << QStringList{};
    // A string in place of an array leaves that list empty.
    QTest::newRow("non-array counts as empty") << "{\"blacklist\":\"b1\"}" << QStringList{} << QStringList{};
}

void StationBWListDialogTest::replyRefillsModels()
{
    QFETCH(QString, reply);
    QFETCH(QStringList, black);
    QFETCH(QStringList, white);
    StationBWListDialog dialog;
    // The "old" rows show that SetBlackWhiteList replaces the contents instead of appending to
    // them.
    Fill(dialog.m_BlackListModel, {"old"});
    Fill(dialog.m_WhiteListModel, {"old"});
    dialog.SetBlackWhiteList(QJsonDocument::fromJson(reply.toUtf8()).object());
    QCOMPARE(Texts(dialog.m_BlackListModel), black);
    QCOMPARE(Texts(dialog.m_WhiteListModel), white);
    // After the refill, the views still show these same model objects.
    QCOMPARE(Child<QListView>(dialog, "listview_black")->model(), dialog.m_BlackListModel);
    QCOMPARE(Child<QListView>(dialog, "listview_white")->model(), dialog.m_WhiteListModel);
}

void StationBWListDialogTest::itemViewDefaults()
{
    StationBWListDialog dialog;
    QVERIFY(dialog.isModal());
    // The dialog starts at 512x524 and stays resizable, because its minimum and maximum sizes
    // differ.
    QCOMPARE(dialog.size(), QSize(512, 524));
    QVERIFY(dialog.minimumSize() != dialog.maximumSize());
    for (const char* name : {"listview_white", "listview_black"}) {
        auto* view = Child<QListView>(dialog, name);
        // Single selection means a move takes at most one name. Double-click and the edit key let
        // a name be edited in place.
        QCOMPARE(view->selectionMode(), QAbstractItemView::SingleSelection);
        QVERIFY(view->editTriggers() & QAbstractItemView::DoubleClicked);
        QVERIFY(view->editTriggers() & QAbstractItemView::EditKeyPressed);
    }
}

void StationBWListDialogTest::moves_data()
{
    QTest::addColumn<QString>("button");
    // With -1, nothing is selected in that view.
    QTest::addColumn<int>("whiteRow");  // the selected row, -1 for none
    QTest::addColumn<int>("blackRow");
    QTest::addColumn<QStringList>("white");
    QTest::addColumn<QStringList>("black");
    // Example: white row 0 is w1. After pressing >, white is {w2} and w1 is appended to the end of
    // the black list, giving b1, b2, w1.
    QTest::newRow("> moves the white name to the end of the black list")
        << "bn_white_black" << 0 << -1 << QStringList{"w2"} << QStringList{"b1", "b2", "w1"};
    QTest::newRow("< moves the black name to the end of the white list")
        << "bn_black_white" << -1 << 1 << QStringList{"w1", "w2", "b2"} << QStringList{"b1"};
    // A selection in the other list does not count; the button reads only its source list.
    QTest::newRow("> without a white selection does nothing")
        << "bn_white_black" << -1 << 0 << QStringList{"w1", "w2"} << QStringList{"b1", "b2"};
    QTest::newRow("< without a black selection does nothing")
        << "bn_black_white" << 1 << -1 << QStringList{"w1", "w2"} << QStringList{"b1", "b2"};
}

void StationBWListDialogTest::moves()
{
    QFETCH(QString, button);
    QFETCH(int, whiteRow);
    QFETCH(int, blackRow);
    QFETCH(QStringList, white);
    QFETCH(QStringList, black);
    StationBWListDialog dialog;
    // Every row starts from white w1, w2 and black b1, b2.
    Fill(dialog.m_WhiteListModel, {"w1", "w2"});
    Fill(dialog.m_BlackListModel, {"b1", "b2"});
    int sent = 0;
    connect(&dialog, &StationBWListDialog::CommonMsgSignal, [&] { ++sent; });
    dialog.show();
    if (whiteRow >= 0)
        Select(Child<QListView>(dialog, "listview_white"), whiteRow);
    if (blackRow >= 0)
        Select(Child<QListView>(dialog, "listview_black"), blackRow);
    QTest::mouseClick(Child<QPushButton>(dialog, qPrintable(button)), Qt::LeftButton);
    QCOMPARE(Texts(dialog.m_WhiteListModel), white);
    QCOMPARE(Texts(dialog.m_BlackListModel), black);
    // A move only changes the local models. Nothing is sent until the update.
    QCOMPARE(sent, 0);
    QVERIFY(dialog.isVisible());
}

// Cancel hides the dialog without sending and without undoing the move. When the dialog is shown
// again it keeps the moved state. Only the next SetBlackWhiteList answer brings back the server's
// lists.
void StationBWListDialogTest::moveThenCancelKeepsTheMoveUntilTheNextAnswer()
{
    StationBWListDialog dialog;
    Fill(dialog.m_WhiteListModel, {"w1"});
    int sent = 0;
    connect(&dialog, &StationBWListDialog::CommonMsgSignal, [&] { ++sent; });
    dialog.show();
    Select(Child<QListView>(dialog, "listview_white"), 0);
    QTest::mouseClick(Child<QPushButton>(dialog, "bn_white_black"), Qt::LeftButton);
    QTest::mouseClick(Child<QPushButton>(dialog, "bn_cancel"), Qt::LeftButton);
    QVERIFY(!dialog.isVisible());
    QCOMPARE(sent, 0);
    dialog.show();
    QCOMPARE(Texts(dialog.m_BlackListModel), QStringList{"w1"});
    QCOMPARE(Texts(dialog.m_WhiteListModel), QStringList{});

    // This answer has no blacklist key, so black empties and white regains w1.
    dialog.SetBlackWhiteList(QJsonDocument::fromJson("{\"whitelist\":[\"w1\"]}").object());
    QCOMPARE(Texts(dialog.m_BlackListModel), QStringList{});
    QCOMPARE(Texts(dialog.m_WhiteListModel), QStringList{"w1"});
}

void StationBWListDialogTest::updateSizeLimit_data()
{
    // The serialised message is the text plus 3 bytes (field tag and a
    // two-byte length), so a text of KYV_FRAME_MAX_PAYLOAD - 3 bytes just fits.
    const int fixed = UpdateText(0).toUtf8().size();
    // fitting = KYV_FRAME_MAX_PAYLOAD - 3 - fixed. UpdateText(fitting) is then
    // KYV_FRAME_MAX_PAYLOAD - 3 bytes, and its serialised body is exactly KYV_FRAME_MAX_PAYLOAD
    // bytes, which updateSizeLimit checks.
    const int fitting = KYV_FRAME_MAX_PAYLOAD - 3 - fixed;
    QTest::addColumn<int>("nameBytes");
    QTest::addColumn<bool>("sent");
    QTest::newRow("just at the limit") << fitting << true;
    // One more name byte pushes the body one byte past the frame payload.
    QTest::newRow("one byte over") << fitting + 1 << false;
}

void StationBWListDialogTest::updateSizeLimit()
{
    QFETCH(int, nameBytes);
    QFETCH(bool, sent);
    StationBWListDialog dialog;
    // A single ASCII name of nameBytes bytes in the black list; the white list stays empty to
    // match UpdateText.
    Fill(dialog.m_BlackListModel, {QString(nameBytes, 'n')});
    QList<CommonMsg::MessageBody> bodies;
    connect(&dialog, &StationBWListDialog::CommonMsgSignal,
            [&](CommonMsg::MessageBody body) { bodies.append(body); });
    MessageBoxRecorder boxes;
    dialog.show();
    QTest::mouseClick(Child<QPushButton>(dialog, "bn_update"), Qt::LeftButton);
    // Either way, exactly one box appears: the success box or the warning.
    QCOMPARE(boxes.Boxes().size(), 1);
    if (sent) {
        QCOMPARE(bodies.size(), 1);
        QCOMPARE(QString::fromStdString(bodies[0].msg()), UpdateText(nameBytes));
        // At the fitting row, the serialised body fills the frame payload exactly.
        QCOMPARE(int(bodies[0].ByteSizeLong()), KYV_FRAME_MAX_PAYLOAD);
        QCOMPARE(boxes.Boxes()[0].text, U("更新黑白名单成功"));
        QVERIFY(!dialog.isVisible());
    } else {
        // Over the limit, nothing is emitted. The warning box belongs to the dialog, and the
        // dialog stays open.
        QCOMPARE(bodies.size(), 0);
        QCOMPARE(boxes.Boxes()[0].title, U("错误"));
        QCOMPARE(boxes.Boxes()[0].text, U("黑白名单过长，无法发送"));
        QCOMPARE(boxes.Boxes()[0].icon, QMessageBox::Warning);
        QVERIFY(boxes.Boxes()[0].parent == &dialog);
        // The edits stay for the operator to shorten.
        QVERIFY(dialog.isVisible());
        QCOMPARE(Texts(dialog.m_BlackListModel), QStringList{QString(nameBytes, 'n')});
    }
}

// QTEST_MAIN creates the application object and runs every private slot. The moc include supplies
// the Q_OBJECT code for this class, which is declared in this .cpp file.
QTEST_MAIN(StationBWListDialogTest)
#include "StationBWListDialogTest.moc"
