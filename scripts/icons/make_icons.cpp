// Draws the client's icons and logos into resources/. Run once after changing a
// drawing and commit the PNGs; the build only compiles the committed files.
//
//   g++ -std=c++17 -fPIC scripts/icons/make_icons.cpp -o /tmp/make_icons \
//       $(pkg-config --cflags --libs Qt5Gui)
//   QT_QPA_PLATFORM=offscreen /tmp/make_icons resources
//
// Every picture is drawn from plain shapes at a 32-unit design size and scaled
// to its pixel size, so the set shares one stroke weight and one palette.

#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>
#include <cstdio>
#include <functional>

namespace {

// Most drawings take their colours from these six; the mark, the about logo, the offline dot and
// the window tiles use literals of their own.
const QColor kBlue("#1E6FD9");
const QColor kGreen("#2E9E4F");
const QColor kRed("#D9453B");
const QColor kOrange("#E8891C");
const QColor kSlate("#4A5568");
const QColor kWhite("#FFFFFF");

// Output folder, set by main from the first argument before any Save runs; Save joins it with each
// relative name.
QString g_outDir;

using Draw = std::function<void(QPainter&)>;

// The painter is scaled from the design box (32×32 units by default) to width×height pixels, so a
// 20-pixel icon draws at 20/32 = 0.625 pixel per unit. AboutLogo and WindowButton pass a design
// box equal to their pixel size, which makes the scale 1.
void Save(const QString& name, int width, int height, const Draw& draw, qreal designW = 32, qreal designH = 32)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined bytes, so it is cleared to transparent first; otherwise the
    // area outside the shapes would not be see-through.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.scale(width / designW, height / designH);
    draw(painter);
    painter.end();
    const QString path = g_outDir + "/" + name;
    // Names may carry a subfolder such as sysbutton/ or MenuPng/, created here on first use;
    // mkpath also succeeds when it already exists.
    QDir().mkpath(QFileInfo(path).absolutePath());
    // A failed write is only reported on stderr; main carries on with the other files and still
    // returns 0.
    if (!image.save(path, "PNG")) {
        fprintf(stderr, "cannot write %s\n", qPrintable(path));
    }
}

// The common line style: round caps and joins, 2.6 design units wide by default, which is 2.6 px
// in a 32-pixel icon and about 1.6 px in a 20-pixel one.
QPen Stroke(const QColor& color, qreal width = 2.6)
{
    QPen pen(color, width);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

// A person: head and shoulders, in the left part of the icon.
void Person(QPainter& p, const QColor& color, qreal dx = 0)
{
    // The head is a 10-unit circle centred at x = 12 + dx. The shoulders are one cubic from (2,28)
    // up to y = 20.5 at its middle and down to (22,28), closed along the bottom, and dx shifts the
    // whole figure sideways.
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawEllipse(QRectF(7 + dx, 4, 10, 10));
    QPainterPath body;
    body.moveTo(2 + dx, 28);
    body.cubicTo(2 + dx, 18, 22 + dx, 18, 22 + dx, 28);
    body.closeSubpath();
    p.drawPath(body);
}

// A reference station: a mast with radio waves.
void Tower(QPainter& p, const QColor& color)
{
    // Two legs splay from the top at (14,12) to the ground at y = 29, joined by a crossbar at y =
    // 22; the filled dot at (14,10) caps the mast.
    p.setPen(Stroke(color));
    p.setBrush(Qt::NoBrush);
    p.drawLine(QPointF(14, 12), QPointF(8, 29));
    p.drawLine(QPointF(14, 12), QPointF(20, 29));
    p.drawLine(QPointF(10.5, 22), QPointF(17.5, 22));
    p.setBrush(color);
    p.drawEllipse(QPointF(14, 10), 2.2, 2.2);
    p.setBrush(Qt::NoBrush);
    // Arc angles are in sixteenths of a degree, anticlockwise from three o'clock, so both arcs
    // cover only the top, 30°–150° and 35°–145°, rising above the mast dot.
    p.drawArc(QRectF(7, 3, 14, 14), 30 * 16, 120 * 16);
    p.drawArc(QRectF(3, -1, 22, 22), 35 * 16, 110 * 16);
}

// A rover: a small vehicle with an antenna.
void Rover(QPainter& p, const QColor& color)
{
    // The antenna is stroked first and the body is filled over its foot at y = 14. Each wheel is a
    // white disc under a smaller coloured one, leaving a white tyre 3.6 − 2.4 = 1.2 units wide.
    p.setPen(Stroke(color));
    p.setBrush(Qt::NoBrush);
    p.drawLine(QPointF(19, 14), QPointF(19, 5));
    p.drawArc(QRectF(15, 1, 8, 8), 30 * 16, 120 * 16);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawRoundedRect(QRectF(3, 14, 24, 9), 2.5, 2.5);
    p.drawRoundedRect(QRectF(7, 9.5, 13, 6), 2, 2);
    p.setBrush(kWhite);
    p.drawEllipse(QPointF(9, 24), 3.6, 3.6);
    p.drawEllipse(QPointF(21, 24), 3.6, 3.6);
    p.setBrush(color);
    p.drawEllipse(QPointF(9, 24), 2.4, 2.4);
    p.drawEllipse(QPointF(21, 24), 2.4, 2.4);
}

// A badge in the lower right corner: a filled circle with a white sign.
enum class Sign { Plus, Cross, Stop, Pencil, Lens };
// Centred at (24,24) with radius 7.5, it reaches 31.5 and stays inside the 32-unit box. The
// 1.5-unit white rim sets it off from the shape it overlaps, so it must be drawn after that shape.
void Badge(QPainter& p, const QColor& color, Sign sign)
{
    const QPointF c(24, 24);
    p.setPen(QPen(kWhite, 1.5));
    p.setBrush(color);
    p.drawEllipse(c, 7.5, 7.5);
    // Every sign is stroked in white; Pencil and Lens narrow the pen further for their finer
    // parts.
    p.setPen(Stroke(kWhite, 2.2));
    switch (sign) {
    case Sign::Plus:
        p.drawLine(c + QPointF(-3.5, 0), c + QPointF(3.5, 0));
        p.drawLine(c + QPointF(0, -3.5), c + QPointF(0, 3.5));
        break;
    case Sign::Cross:
        p.drawLine(c + QPointF(-3, -3), c + QPointF(3, 3));
        p.drawLine(c + QPointF(-3, 3), c + QPointF(3, -3));
        break;
    case Sign::Stop:
        p.drawLine(c + QPointF(-3.8, 0), c + QPointF(3.8, 0));
        break;
    case Sign::Pencil:
        p.drawLine(c + QPointF(-3.2, 3.2), c + QPointF(3, -3));
        p.setPen(Stroke(kWhite, 1.2));
        p.drawLine(c + QPointF(-3.8, 3.8), c + QPointF(-4.4, 4.4));
        break;
    case Sign::Lens:
        p.setPen(Stroke(kWhite, 1.8));
        p.setBrush(Qt::NoBrush);
        // The lens ring is centred one unit up and left of the badge centre, and the handle leaves
        // it towards the lower right.
        p.drawEllipse(c + QPointF(-1, -1), 2.8, 2.8);
        p.drawLine(c + QPointF(1.2, 1.2), c + QPointF(3.8, 3.8));
        break;
    }
}

// A folded map sheet with a letter or a grid.
void MapSheet(QPainter& p, const QColor& color)
{
    // The outline zigzags along top and bottom between x = 3, 11, 20 and 29, giving three panels.
    // The fill is the colour at 185 % brightness, and the thinner lines at x = 11 and x = 20 are
    // the folds. Callers draw their letter or pin afterwards.
    QPainterPath sheet;
    sheet.moveTo(3, 7);
    sheet.lineTo(11, 4);
    sheet.lineTo(20, 7);
    sheet.lineTo(29, 4);
    sheet.lineTo(29, 25);
    sheet.lineTo(20, 28);
    sheet.lineTo(11, 25);
    sheet.lineTo(3, 28);
    sheet.closeSubpath();
    p.setPen(Stroke(color, 2.0));
    p.setBrush(color.lighter(185));
    p.drawPath(sheet);
    p.setPen(Stroke(color, 1.2));
    p.drawLine(QPointF(11, 4), QPointF(11, 25));
    p.drawLine(QPointF(20, 7), QPointF(20, 28));
}

// setPixelSize takes an int, so size is rounded; it counts in design units because the painter is
// already scaled. The text is centred in box both ways.
void Letter(QPainter& p, const QString& text, const QColor& color, const QRectF& box, qreal size, bool bold = true)
{
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(qRound(size));
    font.setBold(bold);
    p.setFont(font);
    p.setPen(color);
    p.drawText(box, Qt::AlignCenter, text);
}

// tip is the bottom point. The two cubics rise to a top 3.4·r above it and come back, and the
// white eye sits 2.2·r above the tip with radius 0.5·r. With r = 4.6 at (16,24): top at y ≈ 8.4,
// eye at y ≈ 13.9, radius 2.3.
void Pin(QPainter& p, const QPointF& tip, const QColor& color, qreal r = 5)
{
    QPainterPath pin;
    pin.moveTo(tip);
    pin.cubicTo(tip + QPointF(-r * 1.4, -r * 1.6), tip + QPointF(-r * 1.2, -r * 3.4), tip + QPointF(0, -r * 3.4));
    pin.cubicTo(tip + QPointF(r * 1.2, -r * 3.4), tip + QPointF(r * 1.4, -r * 1.6), tip);
    p.setPen(QPen(kWhite, 1.2));
    p.setBrush(color);
    p.drawPath(pin);
    p.setPen(Qt::NoPen);
    p.setBrush(kWhite);
    p.drawEllipse(tip + QPointF(0, -r * 2.2), r * 0.5, r * 0.5);
}

// Walks 16 steps of π/8 round c. Even steps lie on the outer radius (tooth tops) and odd ones on
// 0.74 of it (gaps); each adds a flat edge over 0.7 of its sector, and lineTo joins neighbours
// into the flanks. For outer = 13.5 the gaps lie at about 10 and the hole radius is about 4.6.
void Gear(QPainter& p, const QPointF& c, qreal outer, const QColor& color)
{
    QPainterPath gear;
    const int teeth = 8;
    for (int i = 0; i < teeth * 2; ++i) {
        const qreal angle0 = (i - 0.35) * M_PI / teeth;
        const qreal angle1 = (i + 0.35) * M_PI / teeth;
        const qreal r = (i % 2 == 0) ? outer : outer * 0.74;
        QPointF a = c + QPointF(r * qCos(angle0), r * qSin(angle0));
        QPointF b = c + QPointF(r * qCos(angle1), r * qSin(angle1));
        if (i == 0) {
            gear.moveTo(a);
        } else {
            gear.lineTo(a);
        }
        gear.lineTo(b);
    }
    gear.closeSubpath();
    // The hole is a second closed subpath; odd-even filling leaves it empty instead of painting
    // over it.
    gear.addEllipse(c, outer * 0.34, outer * 0.34);
    gear.setFillRule(Qt::OddEvenFill);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawPath(gear);
}

// The ring runs 290° anticlockwise from 100° round to 30°, leaving an opening at the upper right.
// The filled triangle sits at the ring's start, near (14,5) just left of the top, as its
// arrowhead.
void CircleArrow(QPainter& p, const QColor& color)
{
    p.setPen(Stroke(color, 3.0));
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRectF(5, 5, 22, 22), 100 * 16, 290 * 16);
    QPainterPath head;
    head.moveTo(18.5, 1.5);
    head.lineTo(12.5, 5.8);
    head.lineTo(18.0, 10.5);
    head.closeSubpath();
    p.setPen(Stroke(color, 1.5));
    p.setBrush(color);
    p.drawPath(head);
}

// A tinted disc of radius 12.5 with an inner ellipse for the meridians and straight lines for the
// equator and central meridian. The two arcs are the lower half (200°–340°) of a flat ellipse near
// the top and the upper half (20°–160°) of one near the bottom, so both bow towards the equator.
void Globe(QPainter& p, const QColor& color)
{
    p.setPen(Stroke(color, 2.2));
    p.setBrush(color.lighter(190));
    p.drawEllipse(QPointF(16, 16), 12.5, 12.5);
    p.setBrush(Qt::NoBrush);
    p.setPen(Stroke(color, 1.6));
    p.drawEllipse(QPointF(16, 16), 5.5, 12.5);
    p.drawLine(QPointF(3.5, 16), QPointF(28.5, 16));
    p.drawLine(QPointF(16, 3.5), QPointF(16, 28.5));
    p.drawArc(QRectF(5, 2, 22, 10), 200 * 16, 140 * 16);
    p.drawArc(QRectF(5, 20, 22, 10), 20 * 16, 140 * 16);
}

// The backing of the language icons; main centres their text in this same rectangle.
void Tile(QPainter& p, const QColor& color)
{
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawRoundedRect(QRectF(2, 4, 28, 24), 5, 5);
}

// The program's mark: a satellite orbit around the earth.
void Mark(QPainter& p)
{
    // The gradient runs top to bottom across the whole 32-unit box, light blue to dark, and the
    // pale central disc is the earth.
    QLinearGradient fill(0, 0, 0, 32);
    fill.setColorAt(0, QColor("#2F8CF0"));
    fill.setColorAt(1, QColor("#1553A8"));
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawEllipse(QRectF(1, 1, 30, 30));
    p.setBrush(QColor("#E8F2FF"));
    p.drawEllipse(QPointF(16, 16), 6.5, 6.5);
    p.setPen(Stroke(kWhite, 1.8));
    p.setBrush(Qt::NoBrush);
    // save/restore keeps the −30° rotation to the orbit alone; without it the satellite drawn next
    // would land in the rotated frame.
    p.save();
    p.translate(16, 16);
    p.rotate(-30);
    p.drawEllipse(QPointF(0, 0), 12.5, 5.2);
    p.restore();
    // The yellow satellite gets a rim in the dark gradient colour so it stays distinct where it
    // meets the white orbit.
    p.setPen(QPen(QColor("#1553A8"), 1.2));
    p.setBrush(QColor("#FFC83D"));
    p.drawEllipse(QPointF(26.2, 10.2), 3.0, 3.0);
}

// A 13-unit disc with a 2-unit white rim, then a white check (online) or cross (offline) in a
// 3.4-unit stroke, about 2.1 px at the 20-pixel size main uses.
void StatusDot(QPainter& p, const QColor& color, bool online)
{
    p.setPen(QPen(kWhite, 2.0));
    p.setBrush(color);
    p.drawEllipse(QPointF(16, 16), 13, 13);
    p.setPen(Stroke(kWhite, 3.4));
    if (online) {
        p.drawLine(QPointF(9.5, 16.5), QPointF(14, 21));
        p.drawLine(QPointF(14, 21), QPointF(22.5, 11.5));
    } else {
        p.drawLine(QPointF(11, 11), QPointF(21, 21));
        p.drawLine(QPointF(11, 21), QPointF(21, 11));
    }
}

// Draws 1:1 on a 231×121 card: a rounded panel, the mark scaled by 56/32 = 1.75 into a 56-pixel
// square at (14,24), a bold 32-pixel title from x = 80, and the subtitle below it in the given
// family, wrapped within 145 pixels.
void AboutLogo(const QString& name, const QString& title, const QString& subtitle, const QString& family)
{
    Save(name, 231, 121, [&](QPainter& p) {
        QLinearGradient back(0, 0, 231, 121);
        back.setColorAt(0, QColor("#F4F8FE"));
        back.setColorAt(1, QColor("#DCE8F8"));
        p.setPen(QPen(QColor("#A9C1E6"), 1));
        p.setBrush(back);
        // The half-pixel offsets put the 1-pixel border on pixel centres, so it stays sharp.
        p.drawRoundedRect(QRectF(0.5, 0.5, 230, 120), 10, 10);
        // save/restore keeps the mark's translate and scale from moving the text drawn next.
        p.save();
        p.translate(14, 24);
        p.scale(56 / 32.0, 56 / 32.0);
        Mark(p);
        p.restore();
        QFont big(QStringLiteral("Liberation Sans"));
        big.setPixelSize(32);
        big.setBold(true);
        p.setFont(big);
        p.setPen(QColor("#1553A8"));
        p.drawText(QRectF(80, 22, 145, 40), Qt::AlignLeft | Qt::AlignVCenter, title);
        QFont small(family);
        small.setPixelSize(13);
        p.setFont(small);
        p.setPen(QColor("#34495E"));
        p.drawText(QRectF(80, 62, 145, 40), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, subtitle);
    }, 231, 121);
}

// Title-bar glyphs: white on a slate tile (the close tile is red), so they read
// on every skin even at the 8-pixel size the window buttons show them.
void WindowButton(const QString& name, const QColor& tile, const Draw& glyph)
{
    // The name gets the sysbutton/ subfolder. The pen is already a 3-unit white stroke with no
    // brush when glyph runs, so a glyph can simply draw lines and rectangles, or change the pen as
    // the maximise glyph does.
    Save("sysbutton/" + name, 24, 24, [&](QPainter& p) {
        p.setPen(Qt::NoPen);
        p.setBrush(tile);
        p.drawRoundedRect(QRectF(0, 0, 24, 24), 5, 5);
        p.setPen(Stroke(kWhite, 3.0));
        p.setBrush(Qt::NoBrush);
        glyph(p);
    }, 24, 24);
}

} // namespace

// A QGuiApplication must exist before fonts and text can be used; its platform plugin follows the
// environment, so it can run offscreen without a display.
int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    // The first argument, if given, is the output folder; otherwise resources, relative to the
    // working directory.
    g_outDir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("resources");

    // Lighter than kSlate; used only for the window-button tiles.
    const QColor slate("#5B6478");

    // Program mark and status area.
    Save("logo.PNG", 31, 31, [](QPainter& p) { Mark(p); });
    // The status dots are drawn at 20 px, a scale of 0.625.
    Save("status_online.png", 20, 20, [](QPainter& p) { StatusDot(p, kGreen, true); });
    Save("status_offline.png", 20, 20, [](QPainter& p) { StatusDot(p, QColor("#8A94A6"), false); });

    // Title bar.
    WindowButton("close_button.png", kRed, [](QPainter& p) {
        // Two diagonals from corner to corner of the 10-unit square inside the 24-unit tile.
        p.drawLine(QPointF(7, 7), QPointF(17, 17));
        p.drawLine(QPointF(7, 17), QPointF(17, 7));
    });
    WindowButton("min_button.png", slate, [](QPainter& p) { p.drawLine(QPointF(6, 16), QPointF(18, 16)); });
    WindowButton("not_max_button.png", slate, [](QPainter& p) { p.drawRect(QRectF(6, 6, 12, 12)); });
    // The front square is whole; the back one shows only its top and right edges, and the thinner
    // 2.2 pen keeps the two apart.
    WindowButton("max_button.png", slate, [](QPainter& p) {
        p.setPen(Stroke(kWhite, 2.2));
        p.drawRect(QRectF(5, 9, 10, 10));
        p.drawPolyline(QPolygonF({QPointF(9, 5.5), QPointF(18.5, 5.5), QPointF(18.5, 15)}));
    });
    WindowButton("skin_button.png", slate, [](QPainter& p) {
        // A shirt: the skin chooser.
        QPainterPath shirt;
        shirt.moveTo(9, 5);
        shirt.lineTo(4, 8);
        shirt.lineTo(6, 12);
        shirt.lineTo(8, 11);
        shirt.lineTo(8, 19);
        shirt.lineTo(16, 19);
        shirt.lineTo(16, 11);
        shirt.lineTo(18, 12);
        shirt.lineTo(20, 8);
        shirt.lineTo(15, 5);
        // The cubic dips between the shoulders as the neckline; filling closes the path back to
        // (9,5).
        shirt.cubicTo(14, 7.5, 10, 7.5, 9, 5);
        p.setPen(Qt::NoPen);
        p.setBrush(kWhite);
        p.drawPath(shirt);
    });

    // Menu and tool bar.
    Save("MenuPng/RouteLogin.png", 32, 32, [](QPainter& p) {
        // A bracket open to the left as a door, with a green arrow entering it from the left.
        p.setPen(Stroke(kSlate));
        p.setBrush(Qt::NoBrush);
        p.drawPolyline(QPolygonF({QPointF(17, 4), QPointF(27, 4), QPointF(27, 28), QPointF(17, 28)}));
        p.setPen(Stroke(kGreen, 3.0));
        p.drawLine(QPointF(4, 16), QPointF(19, 16));
        p.drawPolyline(QPolygonF({QPointF(13, 10), QPointF(19, 16), QPointF(13, 22)}));
    });
    // The arc leaves a 70° gap centred at the top (55° to 125°), and the vertical stroke passes
    // through it.
    Save("MenuPng/LogOff.png", 32, 32, [](QPainter& p) {
        p.setPen(Stroke(kRed, 3.0));
        p.setBrush(Qt::NoBrush);
        p.drawArc(QRectF(5, 6, 22, 22), 125 * 16, 290 * 16);
        p.drawLine(QPointF(16, 3), QPointF(16, 15));
    });
    Save("MenuPng/Config.png", 32, 32, [](QPainter& p) { Gear(p, QPointF(16, 16), 13.5, kSlate); });
    Save("MenuPng/Restart.png", 32, 32, [](QPainter& p) { CircleArrow(p, kOrange); });
    Save("MenuPng/SiteManage.png", 32, 32, [](QPainter& p) { Tower(p, kBlue); });
    // Badge comes last so it covers the tower's lower right.
    Save("MenuPng/SiteStopBase.png", 32, 32, [](QPainter& p) {
        Tower(p, kBlue);
        Badge(p, kRed, Sign::Stop);
    });
    Save("MenuPng/SiteStopRover.png", 32, 32, [](QPainter& p) {
        Rover(p, kBlue);
        Badge(p, kRed, Sign::Stop);
    });
    Save("MenuPng/StopBase.png", 32, 32, [](QPainter& p) {
        Tower(p, kBlue);
        Badge(p, kRed, Sign::Stop);
    });
    Save("MenuPng/StopRover.png", 32, 32, [](QPainter& p) {
        Rover(p, kBlue);
        Badge(p, kRed, Sign::Stop);
    });
    // The user icons share one figure and differ only in badge colour and sign; UserQuery and
    // SearchUser get identical pictures.
    Save("MenuPng/UserRegister.png", 32, 32, [](QPainter& p) {
        Person(p, kSlate);
        Badge(p, kGreen, Sign::Plus);
    });
    Save("MenuPng/UserQuery.png", 32, 32, [](QPainter& p) {
        Person(p, kSlate);
        Badge(p, kBlue, Sign::Lens);
    });
    Save("MenuPng/SearchUser.png", 32, 32, [](QPainter& p) {
        Person(p, kSlate);
        Badge(p, kBlue, Sign::Lens);
    });
    Save("MenuPng/UserModify.png", 32, 32, [](QPainter& p) {
        Person(p, kSlate);
        Badge(p, kOrange, Sign::Pencil);
    });
    Save("MenuPng/UserDelete.png", 32, 32, [](QPainter& p) {
        Person(p, kSlate);
        Badge(p, kRed, Sign::Cross);
    });
    // The map icons share MapSheet and differ in colour and overlay: a letter, or a pin for the
    // station map.
    Save("MenuPng/BaiduMap.png", 32, 32, [](QPainter& p) {
        MapSheet(p, kBlue);
        Letter(p, "B", kBlue, QRectF(3, 6, 26, 22), 15);
    });
    Save("MenuPng/GoogleMap.png", 32, 32, [](QPainter& p) {
        MapSheet(p, kGreen);
        // The letter is darkened by a factor of 1.2 so it stands out on the pale green sheet.
        Letter(p, "G", kGreen.darker(120), QRectF(3, 6, 26, 22), 15);
    });
    Save("MenuPng/SiteMap.png", 32, 32, [](QPainter& p) {
        MapSheet(p, kSlate);
        Pin(p, QPointF(16, 24), kRed, 4.6);
    });
    Save("MenuPng/Language.png", 32, 32, [](QPainter& p) { Globe(p, kBlue); });
    // The single character needs a font with CJK glyphs, so this icon sets its own family instead
    // of calling Letter.
    Save("MenuPng/Chinese.png", 32, 32, [](QPainter& p) {
        Tile(p, kRed);
        QFont font(QStringLiteral("Noto Sans CJK SC"));
        font.setPixelSize(19);
        font.setBold(true);
        p.setFont(font);
        p.setPen(kWhite);
        p.drawText(QRectF(2, 4, 28, 24), Qt::AlignCenter, QString::fromUtf8("中"));
    });
    Save("MenuPng/English.png", 32, 32, [](QPainter& p) {
        Tile(p, kBlue);
        Letter(p, "En", kWhite, QRectF(2, 4, 28, 24), 15);
    });
    // An information sign: a white dot and a rounded stem on a blue disc.
    Save("MenuPng/About.png", 32, 32, [](QPainter& p) {
        p.setPen(Qt::NoPen);
        p.setBrush(kBlue);
        p.drawEllipse(QPointF(16, 16), 13.5, 13.5);
        p.setBrush(kWhite);
        p.drawEllipse(QPointF(16, 9.5), 2.3, 2.3);
        p.drawRoundedRect(QRectF(14, 13.5, 4, 11.5), 1.5, 1.5);
    });

    // About box, one logo per language.
    AboutLogo("about_logo_cn.png", "Orvane", QString::fromUtf8("GNSS 差分服务\n运维客户端"),
              QStringLiteral("Noto Sans CJK SC"));
    // Each logo passes a subtitle font that covers its own script.
    AboutLogo("about_logo_en.png", "Orvane", QStringLiteral("GNSS correction service operator client"),
              QStringLiteral("Liberation Sans"));
    return 0;
}
