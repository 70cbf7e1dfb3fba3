/*
 * Paints the program's icons with vector drawing functions instead of loading image files. An id
 * is looked up in a table of these functions, and render runs one on a transparent pixmap, scaled
 * so that the drawing code works in grid units at any size. resourceIcon wraps the function in an
 * engine that renders standard sizes on demand and keeps them, with one cached icon per id;
 * drawResourceIcon renders at the exact size and keeps nothing. The cache has no lock and pixmaps
 * belong to the GUI thread, so call both from there.
 */
#include "ui/dialogs/icons.h"

#include <QConicalGradient>
#include <QGuiApplication>
#include <QHash>
#include <QIconEngine>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QRadialGradient>
#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

// Every icon is drawn on a 48 x 48 grid and rendered at 16, 24, 32 and 48
// pixels, so the mini icons of the buttons and lists stay sharp. Outlines keep at
// least one device pixel at the small sizes.
namespace {

// What a drawing function receives: the painter, already scaled to the grid, and the extent of one
// device pixel in grid units, which is 3 at 16 pixels (48 / 16) and 1 at 48. The painter is
// borrowed for a single render call.
struct Canvas {
    QPainter &p;
    double pixel; // one device pixel in grid units
    // A width of 1.5 becomes 3 units at 16 pixels and 2 at 24, but stays 1.5 at 32 and 48, where a
    // device pixel is no wider than that.
    QPen outline(const QColor &colour, double width = 1.5) const
    {
        QPen pen(colour, std::max(width, pixel));
        pen.setJoinStyle(Qt::RoundJoin);
        pen.setCapStyle(Qt::RoundCap);
        return pen;
    }
};

using Painter = std::function<void(Canvas &)>;

void drawDisc(Canvas &c, const QRectF &box)
{
    const QPointF centre = box.center();
    // The radius comes from the width alone, so the box should be square.
    const double r = box.width() / 2;
    // The first and last stops have the same colour, so no seam shows where the sweep closes at 30
    // degrees.
    QConicalGradient sheen(centre, 30);
    sheen.setColorAt(0.00, QColor(0xe8, 0xec, 0xf2));
    sheen.setColorAt(0.15, QColor(0xb8, 0xd8, 0xf8));
    sheen.setColorAt(0.30, QColor(0xf4, 0xd0, 0xf0));
    sheen.setColorAt(0.45, QColor(0xd8, 0xdc, 0xe4));
    sheen.setColorAt(0.60, QColor(0xf8, 0xf0, 0xc0));
    sheen.setColorAt(0.75, QColor(0xc0, 0xe8, 0xd8));
    sheen.setColorAt(1.00, QColor(0xe8, 0xec, 0xf2));
    c.p.setPen(c.outline(QColor(0x60, 0x68, 0x78)));
    c.p.setBrush(sheen);
    c.p.drawEllipse(centre, r, r);
    // The clear hub and the hole through it.
    c.p.setPen(c.outline(QColor(0x90, 0x98, 0xa8), 1));
    c.p.setBrush(QColor(0xf4, 0xf6, 0xfa));
    c.p.drawEllipse(centre, r * 0.34, r * 0.34);
    // Clear mode erases pixels to transparent whatever the brush colour, so the hole shows what
    // lies behind the icon. Save and restore keep that mode from erasing whatever is drawn after
    // the disc.
    c.p.save();
    c.p.setCompositionMode(QPainter::CompositionMode_Clear);
    c.p.setPen(Qt::NoPen);
    c.p.setBrush(Qt::black);
    c.p.drawEllipse(centre, r * 0.14, r * 0.14);
    c.p.restore();
}

// A page with a folded top right corner; returns the writable area.
QRectF drawDocument(Canvas &c, const QRectF &box)
{
    const double fold = box.width() * 0.32;
    QPainterPath page;
    page.moveTo(box.topLeft());
    page.lineTo(box.right() - fold, box.top());
    page.lineTo(box.right(), box.top() + fold);
    page.lineTo(box.bottomRight());
    page.lineTo(box.bottomLeft());
    page.closeSubpath();
    QLinearGradient paper(box.topLeft(), box.bottomRight());
    paper.setColorAt(0, Qt::white);
    paper.setColorAt(1, QColor(0xe4, 0xe8, 0xee));
    c.p.setPen(c.outline(QColor(0x58, 0x60, 0x6c)));
    c.p.setBrush(paper);
    c.p.drawPath(page);
    QPainterPath corner;
    corner.moveTo(box.right() - fold, box.top());
    corner.lineTo(box.right() - fold, box.top() + fold);
    corner.lineTo(box.right(), box.top() + fold);
    corner.closeSubpath();
    c.p.setBrush(QColor(0xc8, 0xcc, 0xd4));
    c.p.drawPath(corner);
    // The area starts 2 units below the fold, so content never touches the corner. For the box
    // (24, 16, 22, 30) the fold is 7.04, and the area runs from 26.64 to 43.36 across and from
    // 25.04 to 43.8 down.
    return box.adjusted(box.width() * 0.12, fold + 2, -box.width() * 0.12, -box.width() * 0.1);
}

// An eighth note filling the box.
void drawNote(Canvas &c, const QRectF &box, const QColor &colour)
{
    const double w = box.width();
    const double h = box.height();
    const QPointF head(box.left() + w * 0.32, box.bottom() - h * 0.18);
    // The stem stands just inside the head's half-width of 0.30 w, so that the two overlap without
    // a gap.
    const double stemX = head.x() + w * 0.26;
    c.p.setPen(Qt::NoPen);
    c.p.setBrush(colour);
    // With the origin moved to the head, the rotation tilts the ellipse about its own centre. The
    // restore undoes both before the stem is drawn in box coordinates.
    c.p.save();
    c.p.translate(head);
    c.p.rotate(-22);
    c.p.drawEllipse(QPointF(0, 0), w * 0.30, h * 0.19);
    c.p.restore();
    // In a box 20 units wide the stem would be 2.4 units, less than a pixel at size 16; the floor
    // of 1.5 device pixels makes it 4.5 there.
    c.p.setPen(QPen(colour, std::max(w * 0.12, c.pixel * 1.5), Qt::SolidLine, Qt::FlatCap));
    c.p.drawLine(QPointF(stemX, head.y() - h * 0.05), QPointF(stemX, box.top()));
    QPainterPath flag;
    flag.moveTo(stemX, box.top());
    flag.cubicTo(stemX + w * 0.1, box.top() + h * 0.25, stemX + w * 0.45, box.top() + h * 0.25, stemX + w * 0.3,
                 box.top() + h * 0.6);
    c.p.setBrush(Qt::NoBrush);
    c.p.setPen(QPen(colour, std::max(w * 0.1, c.pixel * 1.5), Qt::SolidLine, Qt::RoundCap));
    c.p.drawPath(flag);
}

void programIcon(Canvas &c)
{
    // Drawing order is stacking order: the document covers the lower right of the disc, and the
    // note lies on the document.
    drawDisc(c, QRectF(2, 2, 34, 34));
    const QRectF area = drawDocument(c, QRectF(24, 16, 22, 30));
    drawNote(c, area.adjusted(-1, -2, 1, 0), QColor(0x1a, 0x56, 0xc8));
}

void otherFileIcon(Canvas &c)
{
    const QRectF area = drawDocument(c, QRectF(8, 3, 32, 42));
    QFont font(QStringLiteral("Sans"));
    font.setBold(true);
    // The painter is scaled, so this pixel size counts grid units and the mark grows with the
    // icon.
    font.setPixelSize(26);
    c.p.setFont(font);
    c.p.setPen(QColor(0x80, 0x88, 0x94));
    c.p.drawText(area, Qt::AlignCenter, QStringLiteral("?"));
}

void audioTrackIcon(Canvas &c)
{
    drawDisc(c, QRectF(2, 2, 40, 40));
    drawNote(c, QRectF(26, 18, 20, 28), QColor(0x1a, 0x56, 0xc8));
}

void wavFileIcon(Canvas &c)
{
    const QRectF area = drawDocument(c, QRectF(6, 3, 36, 42));
    QPainterPath wave;
    const int steps = 48;
    for (int i = 0; i <= steps; ++i) {
        const double t = double(i) / steps;
        // The half sine is zero at both edges, so the three periods of the wave swell from the
        // centre line and return to it, staying within 0.42 of the area's height either way.
        const double envelope = std::sin(t * M_PI);
        const double x = area.left() + t * area.width();
        const double y = area.center().y() - envelope * area.height() * 0.42 * std::sin(t * 6 * M_PI);
        if (i == 0)
            wave.moveTo(x, y);
        else
            wave.lineTo(x, y);
    }
    c.p.setBrush(Qt::NoBrush);
    c.p.setPen(c.outline(QColor(0x10, 0x80, 0x40), 3));
    c.p.drawPath(wave);
}

void dataTrackIcon(Canvas &c)
{
    drawDisc(c, QRectF(2, 2, 40, 40));
    // A block of bits over the disc's edge.
    const QRectF block(24, 24, 22, 22);
    c.p.setPen(c.outline(QColor(0x30, 0x38, 0x48)));
    c.p.setBrush(QColor(0x48, 0x54, 0x68));
    c.p.drawRoundedRect(block, 3, 3);
    c.p.setPen(Qt::NoPen);
    c.p.setBrush(QColor(0x9c, 0xf0, 0x9c));
    // Cells of 4.4 at a step of 5.7 leave gaps of 1.3. The last one ends at 3 + 11.4 + 4.4 = 18.8
    // of the block's 22, so the margins on both sides are nearly equal.
    const bool bits[3][3] = {{true, false, true}, {false, true, true}, {true, true, false}};
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            if (bits[row][column])
                c.p.drawRect(QRectF(block.left() + 3 + column * 5.7, block.top() + 3 + row * 5.7, 4.4, 4.4));
        }
    }
}

void playIcon(Canvas &c)
{
    QPainterPath triangle;
    triangle.moveTo(12, 6);
    triangle.lineTo(42, 24);
    triangle.lineTo(12, 42);
    triangle.closeSubpath();
    QLinearGradient fill(12, 6, 12, 42);
    fill.setColorAt(0, QColor(0x5c, 0xd0, 0x5c));
    fill.setColorAt(1, QColor(0x1c, 0x8c, 0x2c));
    c.p.setPen(c.outline(QColor(0x10, 0x5c, 0x1c), 2));
    c.p.setBrush(fill);
    c.p.drawPath(triangle);
}

void stopPlayIcon(Canvas &c)
{
    QLinearGradient fill(0, 8, 0, 40);
    fill.setColorAt(0, QColor(0x70, 0x84, 0xa8));
    fill.setColorAt(1, QColor(0x30, 0x40, 0x60));
    c.p.setPen(c.outline(QColor(0x20, 0x28, 0x3c), 2));
    c.p.setBrush(fill);
    c.p.drawRoundedRect(QRectF(9, 9, 30, 30), 3, 3);
}

void refreshIcon(Canvas &c)
{
    const QRectF ring(8, 8, 32, 32);
    QPen pen(QColor(0x1a, 0x6c, 0xc8), 7, Qt::SolidLine, Qt::FlatCap);
    c.p.setPen(pen);
    c.p.setBrush(Qt::NoBrush);
    // The ring from 110 degrees around clockwise to 20, leaving a gap for the head.
    c.p.drawArc(ring, 110 * 16, 270 * 16);
    // drawArc counts in sixteenths of a degree, positive values running counter-clockwise, so the
    // arc ends at 380 degrees, the same as 20. The y axis points down, hence the subtracted sine:
    // end is about (39.0, 18.5).
    const double angle = (110 + 270) * M_PI / 180;
    const QPointF end(24 + 16 * std::cos(angle), 24 - 16 * std::sin(angle));
    // Arrow head pointing along the direction of travel (counter-clockwise).
    const QPointF along(-std::sin(angle), -std::cos(angle));
    // The radial direction, at right angles to the travel. The head's base spans 18 units, well
    // beyond the ring's 7, and its tip lies 10 units ahead of the arc's end.
    const QPointF across(std::cos(angle), -std::sin(angle));
    QPainterPath head;
    head.moveTo(end + along * 10);
    head.lineTo(end + across * 9);
    head.lineTo(end - across * 9);
    head.closeSubpath();
    c.p.setPen(Qt::NoPen);
    c.p.setBrush(QColor(0x1a, 0x6c, 0xc8));
    c.p.drawPath(head);
}

void stopRunIcon(Canvas &c)
{
    QPolygonF octagon;
    for (int i = 0; i < 8; ++i) {
        // The offset of 22.5 degrees puts corners on either side of each axis, which gives flat
        // sides at the top, bottom, left and right.
        const double a = (22.5 + 45 * i) * M_PI / 180;
        octagon << QPointF(24 + 21 * std::cos(a), 24 + 21 * std::sin(a));
    }
    QLinearGradient fill(0, 3, 0, 45);
    fill.setColorAt(0, QColor(0xf0, 0x50, 0x40));
    fill.setColorAt(1, QColor(0xb0, 0x14, 0x10));
    c.p.setPen(c.outline(QColor(0x70, 0x08, 0x08), 2));
    c.p.setBrush(fill);
    c.p.drawPolygon(octagon);
    c.p.setPen(Qt::NoPen);
    c.p.setBrush(Qt::white);
    c.p.drawRect(QRectF(11, 20, 26, 8));
}

void convertIcon(Canvas &c)
{
    QPainterPath arrow;
    arrow.moveTo(4, 17);
    arrow.lineTo(26, 17);
    arrow.lineTo(26, 6);
    arrow.lineTo(45, 24);
    arrow.lineTo(26, 42);
    arrow.lineTo(26, 31);
    arrow.lineTo(4, 31);
    arrow.closeSubpath();
    QLinearGradient fill(0, 6, 0, 42);
    fill.setColorAt(0, QColor(0xff, 0xc0, 0x40));
    fill.setColorAt(1, QColor(0xe0, 0x70, 0x10));
    c.p.setPen(c.outline(QColor(0x90, 0x44, 0x08), 2));
    c.p.setBrush(fill);
    c.p.drawPath(arrow);
}

void cancelIcon(Canvas &c)
{
    QRadialGradient fill(QPointF(20, 18), 26);
    fill.setColorAt(0, Qt::white);
    fill.setColorAt(1, QColor(0xe0, 0xe2, 0xe6));
    c.p.setPen(c.outline(QColor(0xb0, 0x18, 0x14), 3));
    c.p.setBrush(fill);
    c.p.drawEllipse(QPointF(24, 24), 20, 20);
    c.p.setPen(QPen(QColor(0xc8, 0x18, 0x14), 6, Qt::SolidLine, Qt::RoundCap));
    c.p.drawLine(QPointF(16, 16), QPointF(32, 32));
    c.p.drawLine(QPointF(32, 16), QPointF(16, 32));
}

// Built on first use and never changed afterwards. Icon engines keep pointers to its values, so
// the table must not be altered while the program runs; a new icon needs its drawing function and
// an entry here.
const QHash<int, Painter> &painters()
{
    static const QHash<int, Painter> table = {
        {1, programIcon},      {1000, otherFileIcon}, {1001, audioTrackIcon}, {1002, wavFileIcon},
        {1003, dataTrackIcon}, {1004, playIcon},      {1005, stopPlayIcon},   {1006, refreshIcon},
        {1007, stopRunIcon},   {1008, convertIcon},   {1009, cancelIcon},
    };
    return table;
}

// Scale and pixel are inverses: at 24 pixels the scale is 0.5 and a device pixel is 2 units. The
// size must be above zero.
QPixmap render(const Painter &paint, int size)
{
    QPixmap pixmap(size, size);
    // A new pixmap has undefined contents; without the fill, leftovers could show around the
    // shapes.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.scale(size / 48.0, size / 48.0);
    Canvas canvas{painter, 48.0 / size};
    paint(canvas);
    return pixmap;
}

// Must stay in ascending order: standardSize takes the first entry that fits and falls back on the
// last.
constexpr int kSizes[] = {16, 24, 32, 48};

// The standard size a request of this extent is served from: the smallest
// one that is not smaller, or the largest.
int standardSize(int extent)
{
    // An extent of 17 gives 24, 48 gives 48 and 100 gives 48 as well; zero or less gives 16.
    for (const int size : kSizes) {
        if (size >= extent)
            return size;
    }
    return kSizes[std::size(kSizes) - 1];
}

// Draws each size the first time it is asked for, so that start-up draws
// only what it shows. The pixmaps go into an ordinary icon, which picks,
// scales and greys them as it would with all sizes drawn in advance: a
// request is always served from the standard size drawn for it.
class DrawnIconEngine final : public QIconEngine {
public:
    explicit DrawnIconEngine(const Painter *painter) : painter_(painter) {}

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        // On a device with ratio 2 a 16 x 16 rectangle covers 32 pixels, so that size has to be in
        // the icon before it paints.
        const qreal ratio = painter && painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        draw(rect.size(), ratio);
        icon_.paint(painter, rect, Qt::AlignCenter, mode, state);
    }

    QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        // An icon without pixmaps reports an empty size, so even this question needs the drawing
        // done first.
        draw(size, 1.0);
        return icon_.actualSize(size, mode, state);
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        draw(size, 1.0);
        return icon_.pixmap(size, 1.0, mode, state);
    }

    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        // size is in device pixels already.
        draw(size, 1.0);
        QPixmap pixmap = icon_.pixmap(size, 1.0, mode, state);
        // This changes no pixels, only how they are measured: 32 pixels with a scale of 2 are laid
        // out as 16 units.
        pixmap.setDevicePixelRatio(scale);
        return pixmap;
    }

    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        QList<QSize> sizes;
        // Reports the standard sizes whether drawn yet or not, and without drawing them. Normal
        // and Off are what addPixmap files a pixmap under by default.
        if (mode == QIcon::Normal && state == QIcon::Off) {
            for (const int size : kSizes)
                sizes.append(QSize(size, size));
        }
        return sizes;
    }

    QString key() const override { return QStringLiteral("quendril-drawn"); }
    // QIcon clones its engine when a shared icon is about to be changed. The copy takes over the
    // pixmaps and the list of drawn sizes, then grows on its own.
    QIconEngine *clone() const override { return new DrawnIconEngine(*this); }

private:
    DrawnIconEngine(const DrawnIconEngine &) = default;

    // Draws the standard size a request is served from, and the one it is
    // served from on a screen that scales by the application's ratio.
    void draw(const QSize &size, qreal ratio)
    {
        const int extent = std::max(size.width(), size.height());
        for (const qreal factor : {ratio, qApp ? qApp->devicePixelRatio() : 1.0}) {
            // The longer side decides: 20 x 16 at ratio 1.5 needs 30 pixels and is served from 32.
            // Ratios below 1 count as 1. When both factors lead to the same size, the search below
            // skips the second.
            const int wanted = standardSize(int(std::ceil(extent * std::max(factor, 1.0))));
            if (std::find(drawn_.begin(), drawn_.end(), wanted) != drawn_.end())
                continue;
            icon_.addPixmap(render(*painter_, wanted));
            drawn_.push_back(wanted);
        }
    }

    const Painter *painter_;
    QIcon icon_;
    // The sizes already in icon_; the two must grow together, or a size would be drawn twice or
    // never.
    std::vector<int> drawn_;
};

} // namespace

QIcon resourceIcon(int resourceId)
{
    // One engine per id; QIcon copies share it, and with it what it drew.
    static QHash<int, QIcon> cache;
    if (const auto it = cache.constFind(resourceId); it != cache.constEnd())
        return *it;
    // An unknown id leaves no cache entry, so the cache cannot outgrow the table.
    const auto painter = painters().constFind(resourceId);
    if (painter == painters().constEnd())
        return QIcon();
    // The icon owns the engine. &*painter is the address of the value in the table, not of the
    // local iterator, so it stays valid after the return.
    const QIcon icon(new DrawnIconEngine(&*painter));
    cache.insert(resourceId, icon);
    return icon;
}

// Goes past the standard sizes and the cache: 256 pixels are drawn at a scale of about 5.33, not
// enlarged from 48. A size of zero or less is turned away here, before render divides by it.
QImage drawResourceIcon(int resourceId, int size)
{
    const auto painter = painters().find(resourceId);
    if (painter == painters().end() || size <= 0)
        return {};
    return render(*painter, size).toImage();
}
