/*
 * Turns the raw body of a database reply into a list of pressings, or into an error text naming
 * the server. One offset walks the body record by record, and lengths are checked before the bytes
 * they cover are read. The result is all or nothing: the first bad record discards the pressings
 * already collected.
 */
#include "accuraterip/dbarAnswer.h"

#include <QCoreApplication>
#include <QtEndian>

namespace accuraterip {

namespace {

constexpr qsizetype kHeaderBytes = 13;
constexpr qsizetype kTrackBytes = 9;

DbarAnswer failure(const QString &text)
{
    DbarAnswer answer;
    answer.error = text;
    return answer;
}

} // namespace

DbarAnswer readDbarAnswer(const QByteArray &body, const DiscIds &asked, const QString &server)
{
    if (body.size() > kMaxAnswerBytes)
        return failure(QCoreApplication::translate("accuraterip::DbarAnswer",
                                                   "The AccurateRip server %1 sent an answer larger than %2 bytes.")
                           .arg(server)
                           .arg(kMaxAnswerBytes));
    const QString malformed = QCoreApplication::translate(
        "accuraterip::DbarAnswer", "The AccurateRip server %1 sent an answer that is not a dBAR file.");
    // The loop below would not run for an empty body, and the caller would get a success with no
    // pressings.
    if (body.isEmpty())
        return failure(malformed.arg(server));
    DbarAnswer answer;
    const auto *bytes = reinterpret_cast<const uchar *>(body.constData());
    qsizetype at = 0;
    while (at < body.size()) {
        if (body.size() - at < kHeaderBytes)
            return failure(malformed.arg(server));
        Pressing pressing;
        pressing.ids.audioTracks = bytes[at];
        pressing.ids.id1 = qFromLittleEndian<std::uint32_t>(bytes + at + 1);
        pressing.ids.id2 = qFromLittleEndian<std::uint32_t>(bytes + at + 5);
        pressing.ids.cddb = qFromLittleEndian<std::uint32_t>(bytes + at + 9);
        at += kHeaderBytes;
        // The count is one byte, so the product stays small: 10 tracks need 90 more bytes after
        // the header.
        if (pressing.ids.audioTracks == 0 || body.size() - at < pressing.ids.audioTracks * kTrackBytes)
            return failure(malformed.arg(server));
        // The comparison includes the track count, so in a successful answer every pressing has
        // exactly asked.audioTracks entries.
        if (pressing.ids != asked)
            return failure(QCoreApplication::translate("accuraterip::DbarAnswer",
                                                       "The AccurateRip server %1 sent the checksums of another disc.")
                               .arg(server));
        pressing.tracks.reserve(std::size_t(pressing.ids.audioTracks));
        // The offset advances with the track, so it ends on the next header or exactly at the end
        // of the body.
        for (int t = 0; t < pressing.ids.audioTracks; ++t, at += kTrackBytes)
            pressing.tracks.push_back({bytes[at], qFromLittleEndian<std::uint32_t>(bytes + at + 1),
                                       qFromLittleEndian<std::uint32_t>(bytes + at + 5)});
        answer.pressings.push_back(std::move(pressing));
    }
    return answer;
}

} // namespace accuraterip
