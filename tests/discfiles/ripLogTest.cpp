/*
 * Compares the complete text that ripLogText makes from one filled-in RipLog with a literal.
 * sampleLog builds the record of a run that was stopped after two of three tracks, and the single
 * test formats it. Because the whole text is compared, a changed label, column width, blank line
 * or section order fails the test.
 */
#include "discfiles/ripLog.h"

#include <gtest/gtest.h>

using discfiles::RipLog;

namespace {

// The three tracks differ so that the optional lines are seen both present and absent: track 1 has
// no matching offset and no grabber error, track 2 has both, and track 3 was not made.
RipLog sampleLog()
{
    RipLog log;
    log.program = QStringLiteral("QUENDRIL");
    log.version = QStringLiteral("1.11");
    // The time is given in UTC so that the log's ISO date ends in Z and does not depend on the
    // time zone of the machine.
    log.date = QDateTime(QDate(2027, 1, 3), QTime(20, 5, 12), Qt::UTC);
    log.drive = QStringLiteral("/dev/sr0");
    log.readOffset = 6;
    log.grabberCommand = QStringLiteral("cd-paranoia -O 6 -w 1 track01.wav");
    // Two encoder commands give two "Encoder command:" lines, in the order of this list.
    log.encoderCommands = {QStringLiteral("lame -V2 track01.wav \"01 One.mp3\""),
                           QStringLiteral("flac -8 track01.wav")};
    // Start and length are in frames, 75 to the second, and the log shows them as minutes, seconds
    // and frames. Track 2 is 11475 frames long: 11475 / 75 = 153 seconds, shown as 02:33:00. It
    // starts at 300, so track 3 starts at 300 + 11475 = 11775, which is 157 seconds or 02:37:00.
    log.toc = {{1, 0, 300, false}, {2, 300, 11400 + 75, false}, {3, 11775, 3000, true}};
    // The lead-out is the end of the last track: 11775 + 3000 = 14775 frames, 197 seconds, shown
    // as 03:17:00.
    log.leadOut = 14775;
    log.cddbId = QStringLiteral("19010a03");
    log.musicBrainzId = QStringLiteral("lwHl8fGzJyLXQR33ug60E8jhf4k-");
    log.accurateRipId = QStringLiteral("dBAR-002-000061a8-00011171-19010a03");
    log.nameSource = QStringLiteral("MusicBrainz");
    // Checksums are printed as eight upper-case hex digits with leading zeros, so 0x1234 becomes
    // 00001234 and 0xABCDEF becomes 00ABCDEF. Track 3 has no checksums at all (std::nullopt), and
    // its whole entry is a single line.
    log.tracks = {{1,
                   true,
                   QStringLiteral("/music/01 One.mp3"),
                   discfiles::LogChecksums{0xCBF43926, 0x1234, 0xABCDEF},
                   QStringLiteral("Accurate (confidence 12)"),
                   {},
                   {}},
                  {2,
                   true,
                   QStringLiteral("/music/02 Two.mp3"),
                   discfiles::LogChecksums{1, 2, 3},
                   QStringLiteral("Not accurate: database has 2 pressings, none match"),
                   {-12},
                   QStringLiteral("read error at sector 512")},
                  {3, false, {}, std::nullopt, {}, {}, {}}};
    log.stopped = true;
    log.summary = QStringLiteral("1 of 2 tracks accurately ripped.");
    return log;
}

} // namespace

// The whole log of a stopped rip: a worked example a person reads.
TEST(RipLog, WorkedExample)
{
    EXPECT_EQ(discfiles::ripLogText(sampleLog()),
              QStringLiteral("QUENDRIL 1.11 rip log\n"
                             "\n"
                             "Date:                     2027-01-03T20:05:12Z\n"
                             "Drive:                    /dev/sr0\n"
                             "Read offset (samples):    6\n"
                             "Names from:               MusicBrainz\n"
                             "Grabber command:          cd-paranoia -O 6 -w 1 track01.wav\n"
                             "Encoder command:          lame -V2 track01.wav \"01 One.mp3\"\n"
                             "Encoder command:          flac -8 track01.wav\n"
                             "\n"
                             "Table of contents\n"
                             "  Track     Start    Length   Frames\n"
                             "      1  00:00:00  00:04:00      300\n"
                             "      2  00:04:00  02:33:00    11475\n"
                             "      3  02:37:00  00:40:00     3000  data\n"
                             "  Lead-out  03:17:00\n"
                             "\n"
                             "Disc ids\n"
                             "  CDDB:                     19010a03\n"
                             "  MusicBrainz:              lwHl8fGzJyLXQR33ug60E8jhf4k-\n"
                             "  AccurateRip:              dBAR-002-000061a8-00011171-19010a03\n"
                             "\n"
                             "Tracks\n"
                             "  Track 1\n"
                             "    File:                     /music/01 One.mp3\n"
                             "    CRC32:                    CBF43926\n"
                             "    AccurateRip v1:           00001234\n"
                             "    AccurateRip v2:           00ABCDEF\n"
                             "    AccurateRip:              Accurate (confidence 12)\n"
                             "  Track 2\n"
                             "    File:                     /music/02 Two.mp3\n"
                             "    CRC32:                    00000001\n"
                             "    AccurateRip v1:           00000002\n"
                             "    AccurateRip v2:           00000003\n"
                             "    AccurateRip:              Not accurate: database has 2 pressings, none match\n"
                             "    Would match at offset:    -12\n"
                             "    Grabber error:            read error at sector 512\n"
                             "  Track 3: not made, the run was stopped\n"
                             "\n"
                             "The run was stopped.\n"
                             "\n"
                             "1 of 2 tracks accurately ripped.\n"));
}
