#include "discfiles/cueSheet.h"

#include <QRegularExpression>

namespace discfiles {

namespace {

constexpr int kFramesPerSecond = 75;

void textLines(QString &out, const char *indent, const QString &title, const QString &performer)
{
    if (!title.isEmpty())
        out += QLatin1String(indent) + QStringLiteral("TITLE %1\n").arg(cueQuoted(title));
    if (!performer.isEmpty())
        out += QLatin1String(indent) + QStringLiteral("PERFORMER %1\n").arg(cueQuoted(performer));
}

// ISRC and catalogue number are fixed-form codes; anything else is left out.
bool isIsrc(const QString &code)
{
    static const QRegularExpression form(QStringLiteral("^[A-Z]{2}[A-Z0-9]{3}[0-9]{7}$"));
    return form.match(code).hasMatch();
}

bool isCatalog(const QString &code)
{
    static const QRegularExpression form(QStringLiteral("^[0-9]{13}$"));
    return form.match(code).hasMatch();
}

} // namespace

QString cueQuoted(const QString &text)
{
    QString value = text;
    for (QChar &c : value) {
        if (c == QLatin1Char('"'))
            c = QLatin1Char('\'');
        else if (c.category() == QChar::Other_Control || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            c = QLatin1Char(' ');
    }
    return QLatin1Char('"') + value + QLatin1Char('"');
}

QString cueTime(int frames)
{
    if (frames < 0)
        frames = 0;
    return QString::asprintf("%02d:%02d:%02d", frames / (60 * kFramesPerSecond), frames / kFramesPerSecond % 60,
                             frames % kFramesPerSecond);
}

QString cueSheetText(const CueDisc &disc)
{
    QString out;
    if (isCatalog(disc.catalog))
        out += QStringLiteral("CATALOG %1\n").arg(disc.catalog);
    textLines(out, "", disc.title, disc.performer);
    for (std::size_t i = 0; i < disc.tracks.size(); ++i) {
        const CueTrack &track = disc.tracks[i];
        const bool gapInPreviousFile = i > 0 && track.pregapFrames > 0;
        auto trackLines = [&] {
            out += QString::asprintf("  TRACK %02d AUDIO\n", track.number);
            textLines(out, "    ", track.title, track.performer);
            if (isIsrc(track.isrc))
                out += QStringLiteral("    ISRC %1\n").arg(track.isrc);
        };
        if (gapInPreviousFile) {
            // The gap is the end of the previous file.
            const int previous = disc.tracks[i - 1].frames;
            trackLines();
            out += QStringLiteral("    INDEX 00 %1\n").arg(cueTime(previous - track.pregapFrames));
            out += QStringLiteral("FILE %1 %2\n").arg(cueQuoted(track.file), track.fileType);
        } else {
            out += QStringLiteral("FILE %1 %2\n").arg(cueQuoted(track.file), track.fileType);
            trackLines();
            if (i == 0 && track.pregapFrames > 0)
                out += QStringLiteral("    PREGAP %1\n").arg(cueTime(track.pregapFrames));
        }
        out += QStringLiteral("    INDEX 01 00:00:00\n");
    }
    return out;
}

} // namespace discfiles
