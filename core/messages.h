#pragma once

#include <QEvent>
#include <QObject>
#include <cstdint>

// The program's own window messages, carried as posted Qt events. The request
// and reply messages keep their numbers as event types; the two system
// messages the program posts to itself (a command, a control notice) sit in
// Qt's user range at User + their number, clear of Qt's own event types.
namespace msg {

inline constexpr int WM_USER = 0x1000;
inline constexpr int lookupDisc = 0x1000;        // CD page -> worker, and the reply
inline constexpr int updateServerLists = 0x1001; // CDDB page -> worker, and the reply
inline constexpr int showMatchDialog = 0x1002;   // worker -> CD page, sent

inline constexpr int WM_COMMAND = 0x0020;
inline constexpr int WM_CONTROL = 0x0030;

// Event type for a message number.
constexpr QEvent::Type eventType(int message)
{
    return message >= WM_USER ? QEvent::Type(message) : QEvent::Type(QEvent::User + message);
}

} // namespace msg

// One posted or sent program message: its number and its two parameters.
class ProgramEvent final : public QEvent {
public:
    ProgramEvent(int message, std::intptr_t mp1, std::intptr_t mp2)
        : QEvent(msg::eventType(message)), message_(message), mp1_(mp1), mp2_(mp2)
    {
    }

    int message() const { return message_; }
    std::intptr_t mp1() const { return mp1_; }
    std::intptr_t mp2() const { return mp2_; }

    // The ProgramEvent behind a Qt event, or nullptr when it is another event.
    static const ProgramEvent *from(const QEvent *event);

private:
    int message_;
    std::intptr_t mp1_;
    std::intptr_t mp2_;
};

// Posts a message to a receiver's event queue; posting order is kept.
void postProgramMessage(QObject *receiver, int message, std::intptr_t mp1 = 0, std::intptr_t mp2 = 0);

// Posts WM_COMMAND with a command id (in mp1) to a receiver.
void postCommand(QObject *receiver, int commandId);
