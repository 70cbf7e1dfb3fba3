/*
 * Two filters for console output that arrives in chunks cut at arbitrary places. One splits it
 * into lines for a sink, the other takes title sequences out and remembers the title. Both go byte
 * by byte and keep unfinished input in their members, so an object must get the chunks of a single
 * stream in order. The splitter needs finish at the end to give up its last line.
 */
#include "tools/toolOutput.h"

#include <algorithm>

void LineSplitter::keep(QByteArrayView piece)
{
    // The limit counts what is already pending: with 65530 bytes held, a piece of 10 adds only 5.
    // Pending text thus stays below kMaxLine, and the cutting loop in feed never runs in this
    // mode.
    if (longLines_ == LongLines::keepStart)
        piece = piece.first(std::min(piece.size(), std::max<qsizetype>(0, kMaxLine - 1 - pending_.size())));
    pending_.append(piece);
}

void LineSplitter::feed(QByteArrayView chunk, const Sink &sink)
{
    qsizetype start = 0;
    for (qsizetype i = 0; i < chunk.size(); ++i) {
        const char c = chunk[i];
        if (c != '\n' && c != '\r' && c != '\b')
            continue;
        const bool open = c != '\n';
        keep(chunk.sliced(start, i - start));
        start = i + 1;
        if (!pending_.isEmpty()) {
            sink(pending_, open);
            lastWasOpen_ = open;
            // Keeps the text for a newline that may come only in the next chunk. The swap avoids a
            // copy, and the clear below drops the older line.
            lastLine_.swap(pending_);
        } else if (!open && lastWasOpen_) {
            // "50%\r\n": the newline keeps the line the return left open.
            sink(lastLine_, false);
            lastWasOpen_ = false;
        } else if (!open) {
            sink(pending_, false);
        }
        pending_.clear();
    }
    keep(chunk.sliced(start));
    // An unfinished rest of 150000 bytes gives two pieces of 65536 and leaves 18928 pending.
    while (pending_.size() >= kMaxLine) {
        sink(QByteArrayView(pending_).first(kMaxLine), false);
        lastWasOpen_ = false;
        pending_.remove(0, kMaxLine);
    }
}

void LineSplitter::finish(const Sink &sink)
{
    if (!pending_.isEmpty())
        sink(pending_, false);
    pending_.clear();
    lastWasOpen_ = false;
}

QByteArray TerminalTitleFilter::filter(QByteArrayView chunk)
{
    QByteArray text;
    text.reserve(chunk.size());
    for (const char c : chunk) {
        switch (state_) {
        case State::Text:
            if (c == '\033')
                state_ = State::Escape;
            else
                text += c;
            break;
        case State::Escape:
            if (c == ']') {
                state_ = State::Sequence;
                sequence_.clear();
            } else {
                // Not ours: the escape passes through with what follows it.
                text += '\033';
                // The state stays Escape, because this second escape may itself begin a title
                // sequence.
                if (c == '\033')
                    break;
                text += c;
                state_ = State::Text;
            }
            break;
        case State::Sequence:
            if (c == '\a') {
                endSequence();
            } else if (c == '\033') {
                state_ = State::SequenceEscape;
            } else if (sequence_.size() < kMaxSequence) {
                // Bytes past the limit are dropped but the end is still looked for, so an overlong
                // title is cut and its tail does not leak into the text.
                sequence_ += c;
            }
            break;
        case State::SequenceEscape:
            // ESC \ is the string terminator; ESC anything else aborts the
            // sequence and starts a new escape.
            if (c == '\\') {
                endSequence();
            } else {
                sequence_.clear();
                state_ = State::Escape;
                if (c == ']') {
                    state_ = State::Sequence;
                } else {
                    text += '\033';
                    text += c;
                    state_ = State::Text;
                }
            }
            break;
        }
    }
    return text;
}

void TerminalTitleFilter::endSequence()
{
    state_ = State::Text;
    const qsizetype semicolon = sequence_.indexOf(';');
    if (semicolon < 0)
        return;
    const QByteArrayView number = QByteArrayView(sequence_).first(semicolon);
    if (number == "0" || number == "2") {
        title_ = sequence_.mid(semicolon + 1);
        // Set even when the new title equals the old one. Several titles in one chunk count as one
        // change, and the last one stays.
        titleChanged_ = true;
    }
    sequence_.clear();
}

bool TerminalTitleFilter::takeTitleChanged()
{
    const bool changed = titleChanged_;
    titleChanged_ = false;
    return changed;
}
