/*
 * Checks the text of cue sheets in two ways: against sheets written out by hand, and by letting
 * whipper and cuetools read a sheet back. For the second, RippedDisc fills a temporary directory
 * with WAV files and a sheet made from the same track data, and run() hands that sheet to a
 * program and returns its output. Lengths and gaps are counted in frames, 75 to the second. A gap
 * belongs to the track it precedes but lies at the end of the previous track's file, and most of
 * the expected numbers follow from that.
 */
#include "discfiles/cueSheet.h"

#include "support/discImage.h"
#include "support/wavFiles.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using discfiles::CueDisc;
using discfiles::CueTrack;

namespace {

// Returns what the program printed. One that does not start, crashes, exits with an error or takes
// over 60 seconds adds a failure with its error output and gives an empty text, so the caller's
// comparison fails too. ADD_FAILURE is used because the ASSERT macros need a function returning
// void.
QString run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    // The exit code means something only after a normal exit, so the exit status is tested before
    // it.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        ADD_FAILURE() << program.toStdString() << " failed: " << process.readAllStandardError().toStdString();
        return {};
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The count written is compared with the UTF-8 size, not with the text's length: the ó of "Sigur
// Rós" is one character but two bytes. The file is closed on return, so another program can read
// all of it.
bool writeFile(const QString &path, const QString &text)
{
    QFile file(path);
    const QByteArray bytes = text.toUtf8();
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// A disc of three tracks ripped to one WAV each, as the grabber makes them
// (a file from its track's index 1 to the next one's), and its sheet.
struct RippedDisc {
    // Removes the directory with its files when the struct goes, so a RippedDisc has to outlive
    // each program that reads its sheet.
    QTemporaryDir dir;
    CueDisc disc;
    QString sheet;

    // Takes one gap per track, in frames; the list is indexed without a check and must hold three.
    explicit RippedDisc(const std::vector<int> &pregaps)
    {
        // The lengths of 300, 150 and 487 frames put the tracks at 0, 300 and 450 and the end of
        // the disc at 937.
        std::vector<testimage::Track> tracks = {
            {300, false, false, true}, {150, false, false, true}, {487, false, false, true}};
        disc.title = QStringLiteral("Say \"Hi\"\nTwice");
        disc.performer = QStringLiteral("Sigur Rós");
        disc.catalog = QStringLiteral("0724349122925");
        const QStringList titles = {QStringLiteral("One \"quoted\""), QStringLiteral("Two\ttabs"),
                                    QStringLiteral("Drei – Ünïcode")};
        for (std::size_t t = 0; t < tracks.size(); ++t) {
            // Gives "01 1.wav", "02 2.wav" and so on, the names that the whipper test expects
            // back.
            const QString name = QStringLiteral("%1 %2.wav").arg(t + 1, 2, 10, QLatin1Char('0')).arg(t + 1);
            const QByteArray pcm = testimage::trackBytes(tracks, t);
            QFile file(dir.filePath(name));
            // Stereo of 16 bits at 44100 Hz is 176400 bytes a second, or 2352 a frame. A reader
            // works out each track's length from this header, so the size must match the samples.
            const QByteArray header = wavtest::wavHeaderBytes(1, 2, 44100, 16, std::uint32_t(pcm.size()));
            EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write(header + pcm) == header.size() + pcm.size());
            // Only the second track has a performer and only the first an ISRC, so the readers
            // also meet tracks that lack them.
            disc.tracks.push_back({int(t + 1), name, QStringLiteral("WAVE"), tracks[t].frames, pregaps[t],
                                   titles[int(t)], t == 1 ? QStringLiteral("Guest") : QString(),
                                   t == 0 ? QStringLiteral("GBAYE0000001") : QString()});
        }
        // The sheet names its files without a directory, so it has to lie beside them.
        sheet = dir.filePath(QStringLiteral("album.cue"));
        EXPECT_TRUE(writeFile(sheet, discfiles::cueSheetText(disc)));
    }
};

} // namespace

// The sheet as written, a worked example: the second track's gap of 30
// frames is the end of the first file.
TEST(CueSheet, WorkedExample)
{
    const CueDisc disc{
        QStringLiteral("Album"),
        QStringLiteral("Band"),
        QStringLiteral("0724349122925"),
        {{1, QStringLiteral("01 One.flac"), QStringLiteral("FLAC"), 300, 0, QStringLiteral("One"),
          QStringLiteral("Band"), QStringLiteral("GBAYE0000001")},
         {2, QStringLiteral("02 Two.flac"), QStringLiteral("FLAC"), 150, 30, QStringLiteral("Two"), {}, {}}}};
    // The gap starts at 300 - 30 = 270 frames, which is 3 seconds and 45 frames. TRACK 02 and its
    // INDEX 00 therefore stand under the first FILE, and only INDEX 01 follows the second. Empty
    // texts and codes get no line.
    EXPECT_EQ(discfiles::cueSheetText(disc), QStringLiteral("CATALOG 0724349122925\n"
                                                            "TITLE \"Album\"\n"
                                                            "PERFORMER \"Band\"\n"
                                                            "FILE \"01 One.flac\" FLAC\n"
                                                            "  TRACK 01 AUDIO\n"
                                                            "    TITLE \"One\"\n"
                                                            "    PERFORMER \"Band\"\n"
                                                            "    ISRC GBAYE0000001\n"
                                                            "    INDEX 01 00:00:00\n"
                                                            "  TRACK 02 AUDIO\n"
                                                            "    TITLE \"Two\"\n"
                                                            "    INDEX 00 00:03:45\n"
                                                            "FILE \"02 Two.flac\" FLAC\n"
                                                            "    INDEX 01 00:00:00\n"));
}

// whipper reads the sheet back over the files into the disc's table of
// contents: the tracks start where their files add up to, and each gap
// sits at the end of the file before.
TEST(CueSheet, WhipperReadsTheSameTableOfContents)
{
    // The gap of 150 is as long as the whole second file, so it must start at that file's frame 0.
    for (const std::vector<int> &pregaps : {std::vector<int>{0, 0, 0}, std::vector<int>{0, 30, 150}}) {
        RippedDisc ripped(pregaps);
        QString expected = QStringLiteral("1 0\n");
        // Each line gives the track and its start on the disc and, if there is a gap, the file and
        // frame where it begins. A gap does not move the start: the track is at 300 with or
        // without one.
        expected += QStringLiteral("2 300") + (pregaps[1] ? QStringLiteral(" 01 1.wav 270") : QString()) + '\n';
        expected += QStringLiteral("3 450") + (pregaps[2] ? QStringLiteral(" 02 2.wav 0") : QString()) + '\n';
        expected += QStringLiteral("leadout 937\n");
        EXPECT_EQ(run(QStringLiteral("/usr/bin/python3"),
                      {QStringLiteral(QUENDRIL_TEST_DIR "/scripts/whipperCue.py"), ripped.sheet})
                      .toStdString(),
                  expected.toStdString());
    }
}

// cuetools read every text back, quotes and line breaks made safe, and the
// codes: cueprint the texts and ISRCs, cueconvert the catalogue number.
TEST(CueSheet, CuetoolsReadTheTexts)
{
    RippedDisc ripped({0, 30, 0});
    // The -d template is printed once for the disc and the -t one for each track. Tracks without a
    // performer stay empty and do not take the disc's.
    EXPECT_EQ(run(QStringLiteral("cueprint"), {QStringLiteral("-d"), QStringLiteral("%N|%T|%P\n"), QStringLiteral("-t"),
                                               QStringLiteral("%n|%t|%p|%i\n"), ripped.sheet})
                  .toStdString(),
              "3|Say 'Hi' Twice|Sigur Rós\n"
              "1|One 'quoted'||GBAYE0000001\n"
              "2|Two tabs|Guest|\n"
              "3|Drei – Ünïcode||\n");
    // Only the catalogue line is looked for, so the rest of the converter's layout may vary.
    EXPECT_TRUE(run(QStringLiteral("cueconvert"), {QStringLiteral("-i"), QStringLiteral("cue"), QStringLiteral("-o"),
                                                   QStringLiteral("toc"), ripped.sheet})
                    .contains(QLatin1String("CATALOG \"0724349122925\"")));
}

TEST(CueSheet, QuotingAndTimes)
{
    // Carriage return and line feed each become a blank of their own, hence the two before c.
    EXPECT_EQ(discfiles::cueQuoted(QStringLiteral("a \"b\"\r\nc")), "\"a 'b'  c\"");
    EXPECT_EQ(discfiles::cueTime(0), "00:00:00");
    // 74 is the last frame before the seconds carry. Further on, 75 * 61 + 3 is one minute, one
    // second and three frames, and minutes run on to 99 without turning into hours.
    EXPECT_EQ(discfiles::cueTime(74), "00:00:74");
    EXPECT_EQ(discfiles::cueTime(75 * 61 + 3), "01:01:03");
    EXPECT_EQ(discfiles::cueTime(75 * 60 * 99), "99:00:00");
    // Malformed codes are left out rather than written.
    CueDisc disc{{},
                 {},
                 QStringLiteral("12345"),
                 {{1, QStringLiteral("a.wav"), QStringLiteral("WAVE"), 75, 0, {}, {}, QStringLiteral("bad\nISRC")}}};
    // A line break inside a code would start a line of its own in the sheet.
    EXPECT_EQ(discfiles::cueSheetText(disc), "FILE \"a.wav\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n");
    // A first track's own gap is not in its file.
    disc.tracks[0].pregapFrames = 33;
    // There is no earlier file for an INDEX 00 to point into, so the 33 frames are stated as a
    // PREGAP and INDEX 01 stays at zero.
    EXPECT_EQ(discfiles::cueSheetText(disc),
              "FILE \"a.wav\" WAVE\n  TRACK 01 AUDIO\n    PREGAP 00:00:33\n    INDEX 01 00:00:00\n");
}
