#include "app/windowPosition.h"

#include "core/profile.h"
#include "ui/dialogs/dialogUnits.h"

#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <QWidget>
#include <algorithm>
#include <array>
#include <climits>
#include <optional>

namespace {

// In the order they are written and read; a width or height below 1 counts
// as missing.
struct PositionKey {
    const char *name;
    int min;
};
constexpr std::array<PositionKey, 5> kKeys = {
    {{"state", INT_MIN}, {"x", INT_MIN}, {"y", INT_MIN}, {"cx", 1}, {"cy", 1}}};

// Bottom of the desktop the frame is measured against: one past its last row.
int desktopBottom()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return 0;
    const QRect desktop = screen->virtualGeometry();
    return desktop.y() + desktop.height();
}

// A stored rectangle that no screen shows enough of to take hold of (the
// screens changed since it was saved) is brought onto the primary screen
// whole, keeping its size where it fits, with room above it for a title bar
// of titleBar pixels.
QRect onAScreen(const QRect &rect, int titleBar)
{
    const QSize enough(std::min(rect.width(), 100), std::min(rect.height(), 50));
    for (const QScreen *screen : QGuiApplication::screens()) {
        const QRect shown = screen->availableGeometry().intersected(rect);
        if (shown.width() >= enough.width() && shown.height() >= enough.height())
            return rect;
    }
    const QScreen *primary = QGuiApplication::primaryScreen();
    if (!primary)
        return rect;
    const QRect available = primary->availableGeometry().adjusted(0, titleBar, 0, 0);
    QRect placed(rect.topLeft(), rect.size().boundedTo(available.size()));
    placed.moveLeft(std::clamp(placed.left(), available.left(), available.right() - placed.width() + 1));
    placed.moveTop(std::clamp(placed.top(), available.top(), available.bottom() - placed.height() + 1));
    return placed;
}

} // namespace

bool saveWindowPosition(QWidget *frame, const QString &fileName)
{
    if (!frame)
        return false;
    Profile profile(fileName);
    if (!profile)
        return false;

    const Qt::WindowStates states = frame->windowState();
    int state = 0;
    if (states & Qt::WindowMinimized)
        state = position::kMinimized;
    else if (states & (Qt::WindowMaximized | Qt::WindowFullScreen))
        state = position::kMaximized;
    // The restore rectangle: what a maximised or minimised frame returns to.
    QRect rect = frame->normalGeometry();
    if (!rect.isValid())
        rect = frame->geometry();

    const std::array<int, 5> values = {state, rect.x(), desktopBottom() - (rect.y() + rect.height()), rect.width(),
                                       rect.height()};
    for (std::size_t i = 0; i < kKeys.size(); ++i)
        profile.writeInt(position::kApplication, kKeys[i].name, values[i]);
    return profile.ok();
}

std::optional<StoredWindowPosition> readWindowPosition(const QString &fileName)
{
    StoredWindowPosition values{};
    const Profile profile(fileName);
    if (!profile)
        return std::nullopt;
    for (std::size_t i = 0; i < kKeys.size(); ++i) {
        const std::optional<int> value = profile.readInt(position::kApplication, kKeys[i].name, kKeys[i].min);
        if (!value)
            return std::nullopt;
        values[i] = *value;
    }
    return values;
}

void placeWindow(QWidget *frame, const StoredWindowPosition &values)
{
    const auto [state, x, y, cx, cy] = values;
    frame->setGeometry(
        onAScreen(QRect(x, desktopBottom() - y - cy, cx, cy), frame->style()->pixelMetric(QStyle::PM_TitleBarHeight)));
    if (state & position::kMinimized)
        frame->showMinimized();
    else if (state & position::kMaximized)
        frame->showMaximized();
    else
        frame->showNormal();
}

bool restoreWindowPosition(QWidget *frame, const QString &fileName)
{
    if (!frame)
        return false;
    const std::optional<StoredWindowPosition> values = readWindowPosition(fileName);
    if (!values)
        return false;
    placeWindow(frame, *values);
    return true;
}

QRect defaultWindowRect(const QWidget *frame)
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    const QRect available = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    // The window's own wish (every column of the track list and the whole
    // strip in sight), no larger than the screen leaves it, nor smaller
    // than its least size.
    const QSize designed(dialogUnitsToPixelsX(350), dialogUnitsToPixelsY(229));
    QSize size = frame && frame->sizeHint().isValid() ? frame->sizeHint() : designed;
    if (frame && frame->isWindow()) {
        // Room for the frame's border and title bar, as a window manager
        // draws them.
        const int titleBar = frame->style()->pixelMetric(QStyle::PM_TitleBarHeight);
        size = size.boundedTo(available.size() - QSize(0, titleBar));
        size = size.expandedTo(frame->minimumSizeHint());
    } else {
        size = size.boundedTo(available.size());
    }
    QRect rect(QPoint(), size);
    rect.moveCenter(available.center());
    return rect;
}

void placeWindowByDefault(QWidget *frame)
{
    frame->setGeometry(defaultWindowRect(frame));
    frame->showNormal();
}
