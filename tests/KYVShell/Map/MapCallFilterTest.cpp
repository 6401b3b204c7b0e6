// Which station calls the web engine's backend leaves out: a rover draw the page was
// last sent for that rover, until the resend time; anything else goes.
#include <QtTest>

#include "MapCallFilter.h"

namespace {

// Resend time in ms given to MapCallFilter; the first row's times 0, 1, 999, 1000 and 1999 lie on
// both sides of it.
constexpr qint64 kResendMs = 1000;

// One step a word group: "<call> <name> <script> <ms>", call one of draw-base,
// draw-rover, delete-base, delete-rover, clear-bases, clear-rovers, clear-all,
// other, or "forget".
MapStationCall::Kind KindOf(const QString& word)
{
    // Maps the first word of a step to the call kind the filter is given.
    static const QHash<QString, MapStationCall::Kind> kinds = {
        {"draw-base", MapStationCall::DrawBase},       {"draw-rover", MapStationCall::DrawRover},
        {"delete-base", MapStationCall::DeleteBase},   {"delete-rover", MapStationCall::DeleteRover},
        {"clear-bases", MapStationCall::ClearBases},   {"clear-rovers", MapStationCall::ClearRovers},
        {"clear-all", MapStationCall::ClearAll},       {"other", MapStationCall::Other}};
    // Any word not in the table becomes Other, a kind that always passes.
    return kinds.value(word, MapStationCall::Other);
}

} // namespace

class MapCallFilterTest : public QObject
{
    Q_OBJECT

private slots:
    void passes_data();
    void passes();
};

void MapCallFilterTest::passes_data()
{
    QTest::addColumn<QStringList>("steps");
    // One character per step, so "forget" steps add none: five steps with one "forget" give four
    // digits.
    QTest::addColumn<QString>("sent");  // per step but "forget": 1 sent, 0 left out

    // Trace: sent at 0; held at 1 and 999, under 1000 ms after; sent at 1000, which restarts the
    // wait, so 1999 is held again.
    QTest::newRow("unchanged rover held back until the resend time")
        << QStringList({"draw-rover R1 A 0", "draw-rover R1 A 1", "draw-rover R1 A 999", "draw-rover R1 A 1000",
                        "draw-rover R1 A 1999"})
        << "10010";
    // Trace "1110": A at 0 goes; B at 1 differs from A; A at 2 differs from the last sent B; A at
    // 3 matches A and is held.
    QTest::newRow("a new text goes, and so does the old one after it")
        << QStringList({"draw-rover R1 A 0", "draw-rover R1 B 1", "draw-rover R1 A 2", "draw-rover R1 A 3"}) << "1110";
    // Each rover name keeps its own last text: R1 and R2 go once each, their repeats are held.
    QTest::newRow("rovers by name")
        << QStringList({"draw-rover R1 A 0", "draw-rover R2 A 1", "draw-rover R1 A 2", "draw-rover R2 A 3"}) << "1100";
    QTest::newRow("unchanged base draws always go: the page's clear button may have taken the marker")
        << QStringList({"draw-base B1 A 0", "draw-base B1 A 1", "draw-base R1 A 2", "draw-base B1 A 999"}) << "1111";
    // Base draws, base deletes and the base clear leave the record for rover R1 alone, so its
    // unchanged draw at 4 is held.
    QTest::newRow("a base of a rover's name leaves the rover's draw held back")
        << QStringList({"draw-rover R1 A 0", "draw-base R1 A 1", "delete-base R1 x 2", "clear-bases - x 3",
                        "draw-rover R1 A 4"})
        << "11110";
    // Deleting R1 lets its next draw go, while R2's unchanged draw at 3 is still held.
    QTest::newRow("a delete forgets its rover only")
        << QStringList({"draw-rover R1 A 0", "draw-rover R2 A 0", "delete-rover R1 x 1", "draw-rover R1 A 2",
                        "draw-rover R2 A 3"})
        << "11110";
    QTest::newRow("the rover clear and the clear of all forget the rovers")
        << QStringList({"draw-rover R A 0", "clear-rovers - x 1", "draw-rover R A 2", "clear-all - x 3",
                        "draw-rover R A 4", "draw-rover R A 5"})
        << "111110";
    QTest::newRow("a new document forgets everything")
        << QStringList({"draw-rover R A 0", "draw-rover S A 0", "forget", "draw-rover R A 1", "draw-rover S A 1"})
        << "1111";
    QTest::newRow("other calls always go") << QStringList({"other - c 0", "other - c 1"}) << "11";
}

void MapCallFilterTest::passes()
{
    QFETCH(QStringList, steps);
    QFETCH(QString, sent);

    // A new filter per row, so no row sees what another row sent.
    MapCallFilter filter(kResendMs);
    QString got;
    for (const QString& step : steps) {
        const QStringList words = step.split(' ');
        // A "forget" step calls Forget and adds no digit.
        if (words.first() == "forget") {
            filter.Forget();
            continue;
        }
        QCOMPARE(words.size(), 4);
        // words[1] is the name ("-" for the clears, kept as written), words[2] the script text,
        // words[3] the time in ms.
        const MapStationCall call{KindOf(words[0]), words[1]};
        // '1' when Pass lets the call go, '0' when it is left out.
        got += filter.Pass(call, words[2], words[3].toLongLong()) ? '1' : '0';
    }
    QCOMPARE(got, sent);
}

QTEST_APPLESS_MAIN(MapCallFilterTest)
#include "MapCallFilterTest.moc"
