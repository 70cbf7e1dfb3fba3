#include "discfiles/ripLog.h"

#include "discfiles/cueSheet.h"

#include <QCoreApplication>

namespace discfiles {

namespace {

// The log's texts in the catalogue, under one context.
class RipLogTexts final {
    Q_DECLARE_TR_FUNCTIONS(discfiles::RipLog)

public:
    RipLogTexts() = delete;
};

QString hex(std::uint32_t value)
{
    return QString::asprintf("%08X", value);
}

// "Label: value", the labels of a block lined up.
QString field(const QString &label, const QString &value, int width, const char *indent = "")
{
    return QLatin1String(indent) + (label + QLatin1Char(':')).leftJustified(width + 2) + value + QLatin1Char('\n');
}

} // namespace

QString ripLogText(const RipLog &log)
{
    QString out = RipLogTexts::tr("%1 %2 rip log").arg(log.program, log.version) + QStringLiteral("\n\n");
    const int width = 24;
    out += field(RipLogTexts::tr("Date"), log.date.toUTC().toString(Qt::ISODate), width);
    out += field(RipLogTexts::tr("Drive"), log.drive, width);
    out += field(RipLogTexts::tr("Read offset (samples)"), QString::number(log.readOffset), width);
    out += field(RipLogTexts::tr("Names from"), log.nameSource, width);
    out += field(RipLogTexts::tr("Grabber command"), log.grabberCommand, width);
    for (const QString &command : log.encoderCommands)
        out += field(RipLogTexts::tr("Encoder command"), command, width);

    out += QLatin1Char('\n') + RipLogTexts::tr("Table of contents") + QLatin1Char('\n');
    out += QStringLiteral("  %1  %2  %3  %4\n")
               .arg(RipLogTexts::tr("Track"), 5)
               .arg(RipLogTexts::tr("Start"), 8)
               .arg(RipLogTexts::tr("Length"), 8)
               .arg(RipLogTexts::tr("Frames"), 7);
    for (const LogTocRow &row : log.toc)
        out += QStringLiteral("  %1  %2  %3  %4%5\n")
                   .arg(row.track, 5)
                   .arg(cueTime(row.start), 8)
                   .arg(cueTime(row.frames), 8)
                   .arg(row.frames, 7)
                   .arg(row.data ? QStringLiteral("  ") + RipLogTexts::tr("data") : QString());
    out += QStringLiteral("  %1  %2\n").arg(RipLogTexts::tr("Lead-out"), 5).arg(cueTime(log.leadOut), 8);

    out += QLatin1Char('\n') + RipLogTexts::tr("Disc ids") + QLatin1Char('\n');
    out += field(RipLogTexts::tr("CDDB"), log.cddbId, width, "  ");
    out += field(RipLogTexts::tr("MusicBrainz"), log.musicBrainzId, width, "  ");
    out += field(RipLogTexts::tr("AccurateRip"), log.accurateRipId, width, "  ");

    out += QLatin1Char('\n') + RipLogTexts::tr("Tracks") + QLatin1Char('\n');
    for (const LogTrack &track : log.tracks) {
        if (!track.made) {
            out += QStringLiteral("  ") + RipLogTexts::tr("Track %1: not made, the run was stopped").arg(track.number) +
                   QLatin1Char('\n');
            continue;
        }
        out += QStringLiteral("  ") + RipLogTexts::tr("Track %1").arg(track.number) + QLatin1Char('\n');
        out += field(RipLogTexts::tr("File"), track.file, width, "    ");
        if (track.checksums) {
            out += field(RipLogTexts::tr("CRC32"), hex(track.checksums->crc32), width, "    ");
            out += field(RipLogTexts::tr("AccurateRip v1"), hex(track.checksums->v1), width, "    ");
            out += field(RipLogTexts::tr("AccurateRip v2"), hex(track.checksums->v2), width, "    ");
        }
        if (!track.verdict.isEmpty())
            out += field(RipLogTexts::tr("AccurateRip"), track.verdict, width, "    ");
        for (const int offset : track.matchingOffsets)
            out += field(RipLogTexts::tr("Would match at offset"), QString::number(offset), width, "    ");
        if (!track.grabberError.isEmpty())
            out += field(RipLogTexts::tr("Grabber error"), track.grabberError, width, "    ");
    }
    if (log.stopped)
        out += QLatin1Char('\n') + RipLogTexts::tr("The run was stopped.") + QLatin1Char('\n');
    if (!log.summary.isEmpty())
        out += QLatin1Char('\n') + log.summary + QLatin1Char('\n');
    return out;
}

} // namespace discfiles
