/*
 * Checks that a window's state and rectangle survive a round trip through the profile, and that
 * unusable or off-screen positions are dealt with. Tests put numbers into the file with store() or
 * storeRaw(), restore them onto a frame and look at the frame; or they save the frame and read the
 * file's text back with stored(), which bypasses the profile class and so checks the written form
 * too. The stored y counts from the desktop's bottom edge up to the window's bottom edge, so
 * expected values go through desktopBottom(). Window states may change with a delay, hence the
 * waits with a time limit.
 */
#include "app/windowPosition.h"
#include "core/profile.h"
#include "ui/dialogs/dialogUnits.h"

#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <QtEndian>
#include <array>
#include <cstdint>
#include <gtest/gtest.h>
#include <map>
#include <optional>

namespace {

// Adds y and height because QRect::bottom() is one less: a desktop at 0 that is 1080 high gives
// 1080 here, but bottom() gives 1079. The virtual geometry spans all screens of the desktop, not
// just the primary one.
int desktopBottom()
{
    const QRect desktop = QGuiApplication::primaryScreen()->virtualGeometry();
    return desktop.y() + desktop.height();
}

// x is the left edge, cx the width and cy the height. y is the gap below the window: on a desktop
// 1080 high, a window at 120 that is 300 high has y = 1080 - 420 = 660. x and y may be negative.
struct StoredPosition {
    std::int32_t state, x, y, cx, cy;
};

class WindowPositionTest : public ::testing::Test {
protected:
    QString profile() const { return dir.filePath(QStringLiteral("QUENDRIL.INI")); }

    // The five numbers, read from the file's text: each must be a plain
    // decimal number in the "Position" section.
    std::optional<StoredPosition> stored() const
    {
        // Gives nothing when the file cannot be opened or one of the five keys is missing or not a
        // decimal number, so a caller's ASSERT on the result checks the format as well.
        QFile file(profile());
        if (!file.open(QIODevice::ReadOnly))
            return std::nullopt;
        std::map<QString, std::int32_t> numbers;
        bool inPosition = false;
        for (const QByteArray &line : file.readAll().split('\n')) {
            // The header has to match exactly, and another section's header switches reading off
            // again, so equal keys elsewhere do not count.
            if (line.startsWith('['))
                inPosition = line == "[Position]";
            // For "x=100" this is 1, the key is "x" and the number is parsed from "100". A line
            // without the sign gives -1 and is refused below, as is one with an empty key.
            const qsizetype equals = line.indexOf('=');
            bool ok = false;
            const int value = line.mid(equals + 1).toInt(&ok);
            if (inPosition && equals > 0 && ok)
                numbers[QString::fromLatin1(line.left(equals))] = value;
        }
        std::array<std::int32_t, 5> v{};
        const char *keys[] = {"state", "x", "y", "cx", "cy"};
        for (std::size_t i = 0; i < 5; ++i) {
            const auto found = numbers.find(QLatin1String(keys[i]));
            if (found == numbers.end())
                return std::nullopt;
            v[i] = found->second;
        }
        return StoredPosition{v[0], v[1], v[2], v[3], v[4]};
    }

    void store(std::initializer_list<std::pair<const char *, std::int32_t>> items)
    {
        // The session ends with this function, before the caller restores from the same file.
        Profile session(profile());
        for (const auto &[key, value] : items)
            session.writeInt("Position", key, value);
    }

    // Values as a person or an earlier version may have left them.
    void storeRaw(const char *key, const QVariant &value)
    {
        // QSettings writes its changes out at the latest when destroyed, at the end of this
        // function. The part of the key before the slash becomes the section, and a byte array is
        // written in the "@ByteArray" form rather than as a number.
        QSettings ini(profile(), QSettings::IniFormat);
        ini.setValue(QStringLiteral("Position/") + QLatin1String(key), value);
    }

    QTemporaryDir dir;
    QWidget frame;
};

// One row for each window state, with the number expected under "state". The name becomes part of
// the test's name, so it may hold only letters, digits and underscores; this goes for the other
// row types too.
struct SavedState {
    const char *name;
    Qt::WindowState state;
    std::int32_t stored;
};

class SaveWindowPosition : public WindowPositionTest, public ::testing::WithParamInterface<SavedState> {};

// The stored rectangle is the one the window returns to, whatever its state.
TEST_P(SaveWindowPosition, StoresStateAndRestoreRectangle)
{
    // The bottom edge is 120 + 300 = 420, the number used in the check of y below.
    const QRect normal(100, 120, 400, 300);
    frame.setGeometry(normal);
    frame.show();
    // The window has to be on the screen with its normal rectangle before it is maximised or
    // minimised, since that rectangle is what must be saved.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    if (GetParam().state == Qt::WindowMaximized)
        frame.showMaximized();
    else if (GetParam().state == Qt::WindowMinimized)
        frame.showMinimized();
    EXPECT_TRUE(QTest::qWaitFor([&] { return frame.windowState() == GetParam().state; }, 2000));
    if (GetParam().state == Qt::WindowMaximized) {
        // The window fills the screen; what it returns to is kept apart.
        EXPECT_TRUE(QTest::qWaitFor([&] { return frame.geometry() != normal; }, 2000));
    }

    ASSERT_TRUE(saveWindowPosition(&frame, profile()));
    const auto position = stored();
    ASSERT_TRUE(position);
    EXPECT_EQ(position->state, GetParam().stored);
    EXPECT_EQ(position->x, 100);
    EXPECT_EQ(position->y, desktopBottom() - 420) << "measured from the screen's bottom edge";
    EXPECT_EQ(position->cx, 400);
    EXPECT_EQ(position->cy, 300);
}

// The file holds these states in decimal, 0x0800 as 2048 and 0x0400 as 1024; stored() would not
// accept the hexadecimal form.
INSTANTIATE_TEST_SUITE_P(States, SaveWindowPosition,
                         ::testing::Values(SavedState{"normal", Qt::WindowNoState, 0},
                                           SavedState{"maximised", Qt::WindowMaximized, 0x0800},
                                           SavedState{"minimised", Qt::WindowMinimized, 0x0400}),
                         [](const auto &row) { return std::string(row.param.name); });

struct RestoredState {
    const char *name;
    std::int32_t stored;
    bool maximized;
    bool minimized;
};

class RestoreWindowPosition : public WindowPositionTest, public ::testing::WithParamInterface<RestoredState> {};

TEST_P(RestoreWindowPosition, PlacesAndShowsInTheStoredState)
{
    // The window is to come back at top 100 with height 250, so its bottom edge is at 350. On a
    // desktop 1080 high y is stored as 730, and 1080 - 730 - 250 gives 100 again.
    store({{"state", GetParam().stored}, {"x", 40}, {"y", desktopBottom() - 350}, {"cx", 320}, {"cy", 250}});
    ASSERT_TRUE(restoreWindowPosition(&frame, profile()));
    EXPECT_TRUE(frame.isVisible());
    EXPECT_TRUE(QTest::qWaitFor([&] { return frame.isMaximized() == GetParam().maximized; }, 2000));
    EXPECT_EQ(frame.isMinimized(), GetParam().minimized);
    // normalGeometry() holds the rectangle to return to; geometry() of a maximised window would be
    // the filled area.
    EXPECT_EQ(frame.normalGeometry(), QRect(40, 100, 320, 250));

    // Saving again gives back what was stored.
    ASSERT_TRUE(saveWindowPosition(&frame, profile()));
    const auto position = stored();
    ASSERT_TRUE(position);
    EXPECT_EQ(position->state, GetParam().stored);
    EXPECT_EQ(position->x, 40);
    EXPECT_EQ(position->y, desktopBottom() - 350);
    EXPECT_EQ(position->cy, 250);
}

INSTANTIATE_TEST_SUITE_P(States, RestoreWindowPosition,
                         ::testing::Values(RestoredState{"normal", 0, false, false},
                                           RestoredState{"maximised", 0x0800, true, false},
                                           RestoredState{"minimised", 0x0400, false, true}),
                         [](const auto &row) { return std::string(row.param.name); });

// Anything short of five numbers, with a width and height of at least 1,
// leaves the window to the default place.
TEST_F(WindowPositionTest, IncompletePositionIsNotRestored)
{
    // A rectangle unlike any stored one, so that a refused restore which still moved the frame
    // would show.
    const QRect before(10, 10, 200, 100);
    frame.setGeometry(before);
    EXPECT_FALSE(restoreWindowPosition(&frame, profile())) << "no profile";

    // The other four values are good, and the rows below replace only cy, so cy alone decides each
    // refusal.
    store({{"state", 0}, {"x", 40}, {"y", 40}, {"cx", 300}});
    EXPECT_FALSE(restoreWindowPosition(&frame, profile())) << "no cy";
    EXPECT_EQ(frame.geometry(), before);
    EXPECT_FALSE(frame.isVisible());

    // The byte array needs its explicit length, as its zero bytes would otherwise end the string.
    // The number with eleven digits is above 2147483647, the largest a 32-bit value can hold.
    const struct {
        QVariant cy;
        const char *what;
    } wrong[] = {
        {QByteArray("\xfa\0\0\0\0\0\0\0", 8), "cy of 8 bytes"},
        {QStringLiteral("250px"), "cy not a number"},
        {QStringLiteral("true"), "cy a flag"},
        {QStringLiteral("99999999999"), "cy beyond a number's range"},
        {0, "no height"},
        {-250, "negative height"},
    };
    for (const auto &row : wrong) {
        storeRaw("cy", row.cy);
        EXPECT_FALSE(restoreWindowPosition(&frame, profile())) << row.what;
    }
    EXPECT_FALSE(restoreWindowPosition(&frame, dir.filePath(QStringLiteral("missing/QUENDRIL.INI"))));
    EXPECT_EQ(frame.geometry(), before);

    // Unlike the refused restores, this also shows the frame, which was still hidden above.
    placeWindowByDefault(&frame);
    const QRect place = frame.geometry();
    // A frame without a wish of its own gets the designed 350 x 229 dialog
    // units, centred on the primary screen's available area.
    EXPECT_EQ(place.size(), QSize(dialogUnitsToPixelsX(350), dialogUnitsToPixelsY(229)));
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    // The margins may differ by one pixel when the space left over is odd: a width of 525 on 1280
    // leaves 755, so 377 on one side and 378 on the other.
    EXPECT_NEAR(place.x() - available.x(), available.right() - place.right(), 1);
    EXPECT_NEAR(place.y() - available.y(), available.bottom() - place.bottom(), 1);
    EXPECT_TRUE(frame.isVisible());
}

struct OffScreenCase {
    const char *name;
    int dx, dy;  // the stored rectangle's offset from the screen's top left, in screen sizes
    bool larger; // wider and higher than the screen
};

class OffScreenPosition : public WindowPositionTest, public ::testing::WithParamInterface<OffScreenCase> {};

// A place saved on screens that are gone comes back onto the screen whole, in
// its stored state; a window partly on the screen stays where it was.
TEST_P(OffScreenPosition, WindowComesBackOntoTheScreen)
{
    const OffScreenCase &c = GetParam();
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const QSize size = c.larger ? screen.size() + QSize(300, 200) : QSize(320, 250);
    // Three screen sizes away leaves no overlap with the primary screen. On one 1280 wide starting
    // at 0, dx = 1 gives x = 3840, and dx = -1 gives -3840, where a window 320 wide ends far left
    // of the edge.
    const QRect away(screen.left() + c.dx * 3 * screen.width(), screen.top() + c.dy * 3 * screen.height(), size.width(),
                     size.height());
    // Below the screen y turns negative: with a screen and desktop 800 high the window's bottom is
    // at 2400 + 250 = 2650, so -1850 is stored and must be accepted.
    store({{"state", 0},
           {"x", away.x()},
           {"y", desktopBottom() - (away.y() + away.height())},
           {"cx", away.width()},
           {"cy", away.height()}});
    ASSERT_TRUE(restoreWindowPosition(&frame, profile()));
    const QRect placed = frame.normalGeometry();
    // (A window as large as the screen may be nudged by the platform's frame.)
    EXPECT_TRUE(c.larger ? screen.contains(placed.topLeft()) : screen.contains(placed))
        << placed.x() << "," << placed.y() << " " << placed.width() << "x" << placed.height();
    // A window too large for the screen is cut down to it, while one that fits is only moved and
    // keeps its size.
    if (c.larger) {
        EXPECT_EQ(placed.width(), screen.width());
        EXPECT_LE(placed.height(), screen.height());
    } else {
        EXPECT_EQ(placed.size(), size);
    }
}

INSTANTIATE_TEST_SUITE_P(Places, OffScreenPosition,
                         ::testing::Values(OffScreenCase{"right", 1, 0, false}, OffScreenCase{"left", -1, 0, false},
                                           OffScreenCase{"above", 0, -1, false}, OffScreenCase{"below", 0, 1, false},
                                           OffScreenCase{"farAndLarger", 2, 2, true}),
                         [](const auto &row) { return std::string(row.param.name); });

TEST_F(WindowPositionTest, PartlyShownWindowKeepsItsPlace)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // On a screen ending at pixel 1279 the window starts at 1119, so 161 of its 320 columns are
    // visible and 159 are not. That is enough to leave it alone.
    const QRect half(screen.right() - 160, screen.top() + 50, 320, 250);
    store({{"state", 0},
           {"x", half.x()},
           {"y", desktopBottom() - (half.y() + half.height())},
           {"cx", half.width()},
           {"cy", half.height()}});
    ASSERT_TRUE(restoreWindowPosition(&frame, profile()));
    EXPECT_EQ(frame.normalGeometry(), half);
}

// The 4-byte little-endian numbers earlier versions stored still place the
// window; the next save stores plain numbers.
TEST_F(WindowPositionTest, FourByteNumbersOfEarlierVersionsAreRead)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect place(screen.left() + 40, screen.top() + 60, 320, 250);
    // Fixes the byte order whatever the machine's own: 320 becomes the bytes 40 01 00 00 in
    // hexadecimal.
    const auto word = [](std::int32_t value) {
        QByteArray bytes(4, '\0');
        qToLittleEndian(value, bytes.data());
        return bytes;
    };
    storeRaw("state", word(0x0800));
    storeRaw("x", word(place.x()));
    storeRaw("y", word(desktopBottom() - (place.y() + place.height())));
    storeRaw("cx", word(place.width()));
    storeRaw("cy", word(place.height()));
    ASSERT_TRUE(restoreWindowPosition(&frame, profile()));
    EXPECT_TRUE(frame.isMaximized());
    EXPECT_EQ(frame.normalGeometry(), place);

    ASSERT_TRUE(saveWindowPosition(&frame, profile()));
    // stored() reads plain decimal numbers only, so a result at all shows that the save replaced
    // all five byte arrays.
    const auto saved = stored();
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->state, 0x0800);
    EXPECT_EQ(saved->cx, place.width());
    QFile file(profile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Looks through the whole file, so an entry left behind in the old form under another key
    // would be found too.
    EXPECT_FALSE(file.readAll().contains("@ByteArray"));
}

TEST_F(WindowPositionTest, SaveFailsWithoutProfile)
{
    frame.setGeometry(10, 10, 100, 100);
    // The folder "missing" was never made, so no profile can be created in it, and the save has to
    // report that by returning false.
    EXPECT_FALSE(saveWindowPosition(&frame, dir.filePath(QStringLiteral("missing/QUENDRIL.INI"))));
}

} // namespace
