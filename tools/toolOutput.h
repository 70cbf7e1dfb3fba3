#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <functional>

// Reading what an external program writes to its console.

// Splits output into lines. A line ends at "\n", "\r" or "\b": progress
// meters redraw their line with carriage returns or backspaces, and each
// redraw is a line of its own. A line ended by "\r" or "\b" is open: the next
// line takes its place on a console. Empty open lines (runs of backspaces) are
// dropped, and the newline of "\r\n" closes the open line with its text again.
// An unfinished line is carried over to the next chunk. A line longer than
// kMaxLine is passed on in pieces, or, for a tool's console (keepStart), cut
// to its first kMaxLine - 1 bytes: a program writing megabytes of one line
// grows neither the splitter nor its window.
class LineSplitter final {
public:
    static constexpr qsizetype kMaxLine = 64 * 1024;

    enum class LongLines { inPieces, keepStart };
    explicit LineSplitter(LongLines longLines = LongLines::inPieces) : longLines_(longLines) {}

    using Sink = std::function<void(QByteArrayView line, bool open)>;

    void feed(QByteArrayView chunk, const Sink &sink);

    // Passes on the unfinished line, if any, as a closed line.
    void finish(const Sink &sink);

private:
    void keep(QByteArrayView piece);

    LongLines longLines_;
    QByteArray pending_;
    QByteArray lastLine_; // the line passed on last, when it was open
    bool lastWasOpen_ = false;
};

// Takes the terminal title sequences (OSC 0 and OSC 2: ESC ] 0 ; title BEL,
// or ended by ESC \) out of the output and remembers the last title set. A
// sequence split across chunks is carried over; everything else passes
// through unchanged.
class TerminalTitleFilter final {
public:
    static constexpr qsizetype kMaxSequence = 4096;

    // The chunk without its title sequences.
    QByteArray filter(QByteArrayView chunk);

    // The last title set, as UTF-8.
    const QByteArray &title() const { return title_; }

    // True once per new title: set by filter, cleared by the call.
    bool takeTitleChanged();

private:
    void endSequence();

    enum class State { Text, Escape, Sequence, SequenceEscape };
    State state_ = State::Text;
    QByteArray sequence_;
    QByteArray title_;
    bool titleChanged_ = false;
};
