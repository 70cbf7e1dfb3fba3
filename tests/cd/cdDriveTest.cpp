/*
 * Writes small disc images into a temporary directory, reads them through the drive functions and
 * compares the table of contents with values worked out by hand. A test either calls readDisc for
 * the whole sequence or takes the steps itself: openDrive, readDiskInfo, which finds the track
 * range, readAllTracks, which relies on that range, and closeDrive. A step that fails returns
 * false and reports its text on the error line, which the fixture collects so that tests can check
 * both the wording and the number of errors. The last tests cover drive names, ejecting and the
 * list of drives.
 */
#include "support/discImage.h"

#include "cd/cdDrive.h"
#include "cd/cdDrives.h"
#include "cd/cueSheet.h"
#include "core/report.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using testimage::Track;

// Takes the parts in the order a time is read, minute first, while the struct is filled frame
// first. A second has 75 frames, so address(0, 2, 10) stands for 2 * 75 + 10 = 160 frames.
RedBookAddress address(int minute, int second, int frame)
{
    return {std::uint8_t(frame), std::uint8_t(second), std::uint8_t(minute), 0};
}

class CdDriveTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // Status texts are dropped and error texts kept. The second callback holds a pointer to
        // this fixture, so TearDown has to detach the lines before the fixture is destroyed.
        report::attachLines([](const QString &) {}, [this](const QString &text) { errors.append(text); });
    }

    void TearDown() override { report::detachLines(); }

    // The error line's texts without their numbers.
    QStringList errorTexts() const
    {
        // Works on a copy, so errors keeps the numbered texts. "3. CD-ROM open failed" becomes
        // "CD-ROM open failed", which frees the expected texts from how many errors were counted
        // before.
        QStringList texts = errors;
        texts.replaceInStrings(QRegularExpression(QStringLiteral("^\\d+\\. ")), QString());
        return texts;
    }

    std::string image(const std::vector<Track> &tracks, const QString &name = QStringLiteral("disc"))
    {
        const QString path = testimage::writeCueImage(QDir(dir.path()), name, tracks);
        // A fatal ASSERT works only in functions that return void, so a failed write is noted here
        // and the test goes on with the empty path.
        EXPECT_FALSE(path.isEmpty());
        return path.toStdString();
    }

    // Holds the images a test writes; the directory and its files are removed with the fixture.
    QTemporaryDir dir;
    QStringList errors;
};

TEST_F(CdDriveTest, ThreeTrackDiscAsTheDriveReportsIt)
{
    DiscToc toc;
    ASSERT_TRUE(readDisc(toc, image(testimage::threeTrackDisc())));
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();

    EXPECT_EQ(toc.openFlag, 0u); // closed once read
    EXPECT_EQ(toc.deviceHandle, nullptr);
    EXPECT_EQ(toc.firstTrack, 1);
    EXPECT_EQ(toc.lastTrack, 3);
    EXPECT_EQ(toc.leadOut, address(1, 7, 15)); // 2 s lead-in + 4890 frames

    struct Expected {
        RedBookAddress start, end, length;
        std::uint32_t size;
    };
    // The tracks have 160, 75 and 4655 frames. Each end is the next track's start, so the end
    // itself is no longer part of the track. Track 3 starts at 0:05:10, which is 385 frames with
    // the lead-in; 385 + 4655 = 5040 frames, or 1:07:15, the lead-out. Its length is 62 * 75 + 5
    // frames, hence 1:02:05, and the size is the frame count times 2352 bytes.
    const Expected expected[] = {
        {address(0, 2, 0), address(0, 4, 10), address(0, 2, 10), 160 * 2352},
        {address(0, 4, 10), address(0, 5, 10), address(0, 1, 0), 176400},      // exactly one second
        {address(0, 5, 10), address(1, 7, 15), address(1, 2, 5), 4655 * 2352}, // ends at the lead-out
    };
    ASSERT_EQ(toc.trackCount(), 3);
    ASSERT_EQ(toc.trackTable.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i + 1);
        const TocEntry &entry = toc.trackTable[std::size_t(i)];
        EXPECT_EQ(entry.trackNumber, i + 1);
        EXPECT_EQ(entry.start, expected[i].start);
        EXPECT_EQ(entry.end, expected[i].end);
        EXPECT_EQ(entry.length, expected[i].length);
        EXPECT_EQ(entry.size, expected[i].size);
        EXPECT_EQ(entry.dataFlag, 0u);
        EXPECT_EQ(entry.channels, 2);
        // entry() takes the track number, counted from 1, and returns a pointer into trackTable,
        // not to a copy. Numbers outside the disc, such as 0 and 4 here, give null.
        EXPECT_EQ(toc.entry(i + 1), &entry);
    }
    EXPECT_EQ(toc.entry(0), nullptr);
    EXPECT_EQ(toc.entry(4), nullptr);
    // The frame numbers leave the lead-in out.
    EXPECT_EQ(toc.trackTable[0].start.frames(), 0);
    // 1:07:15 is 67 * 75 + 15 = 5040 frames; less the 150 frames of the lead-in that leaves 4890,
    // the sum of the three track lengths.
    EXPECT_EQ(toc.leadOut.frames(), 4890);
}

// A cue sheet's CATALOG and ISRC lines as libcdio reports them: the disc's
// catalogue number and each track's ISRC where its sheet names one.
TEST_F(CdDriveTest, CatalogueNumberAndIsrcsOfACueSheet)
{
    const std::vector<Track> tracks = testimage::threeTrackDisc();
    ASSERT_FALSE(testimage::writeBin(QDir(dir.path()), QStringLiteral("coded"), tracks).isEmpty());
    // INDEX times count from the start of the data file, without the lead-in: 00:02:10 is frame
    // 160 and 00:03:10 is frame 235, the same track starts as in the generated sheet. Track 2 has
    // no ISRC line on purpose, to show that it does not take over a neighbour's code.
    const QString sheet = QStringLiteral("CATALOG 0724349691126\n"
                                         "FILE \"coded.bin\" BINARY\n"
                                         "  TRACK 01 AUDIO\n"
                                         "    ISRC GBAYE6800011\n"
                                         "    INDEX 01 00:00:00\n"
                                         "  TRACK 02 AUDIO\n"
                                         "    INDEX 01 00:02:10\n"
                                         "  TRACK 03 AUDIO\n"
                                         "    ISRC USRC17607839\n"
                                         "    INDEX 01 00:03:10\n");
    const QString cue = dir.filePath(QStringLiteral("coded.cue"));
    ASSERT_TRUE(testimage::writeText(cue, sheet));
    DiscToc toc;
    ASSERT_TRUE(readDisc(toc, cue.toStdString())) << errors.join('\n').toStdString();
    EXPECT_EQ(toc.catalogue, "0724349691126");
    ASSERT_EQ(toc.trackTable.size(), 3u);
    EXPECT_EQ(toc.trackTable[0].isrc, "GBAYE6800011");
    EXPECT_EQ(toc.trackTable[1].isrc, "");
    EXPECT_EQ(toc.trackTable[2].isrc, "USRC17607839");

    // A sheet without them, read into the same table, leaves none behind.
    ASSERT_TRUE(readDisc(toc, image(tracks)));
    EXPECT_EQ(toc.catalogue, "");
    for (const TocEntry &entry : toc.trackTable)
        EXPECT_EQ(entry.isrc, "") << entry.trackNumber;
}

TEST_F(CdDriveTest, DataAndFourChannelTracksAreMarkedAndMeasuredAlike)
{
    DiscToc toc;
    // The tracks are 300 frames of data, 150 frames of four-channel audio and 75 frames of plain
    // audio.
    ASSERT_TRUE(readDisc(toc, image({{300, true}, {150, false, true}, {75}})));
    ASSERT_EQ(toc.trackTable.size(), 3u);

    const TocEntry &data = toc.trackTable[0];
    EXPECT_EQ(data.dataFlag, 1u);
    EXPECT_EQ(data.channels, 2);
    // 300 frames at 75 a second are exactly four seconds. A data track is also counted with 2352
    // bytes a frame, and it reports two channels.
    EXPECT_EQ(data.length, address(0, 4, 0));
    EXPECT_EQ(data.size, 300u * 2352);

    EXPECT_EQ(toc.trackTable[1].dataFlag, 0u);
    EXPECT_EQ(toc.trackTable[1].channels, 4);
    EXPECT_EQ(toc.trackTable[1].size, 150u * 2352);
    EXPECT_EQ(toc.trackTable[2].channels, 2);
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(CdDriveTest, TocImageReadsLikeTheCueSheetOfTheSameDisc)
{
    std::vector<Track> tracks = testimage::threeTrackDisc();
    // One track differs from the others in its channels, so comparing the tables also checks that
    // this mark is read alike from both kinds of image.
    tracks[1].fourChannels = true;
    DiscToc fromCue;
    ASSERT_TRUE(readDisc(fromCue, image(tracks)));
    const QString tocPath = testimage::writeTocImage(QDir(dir.path()), QStringLiteral("cdrdao"), tracks);
    DiscToc fromToc;
    ASSERT_TRUE(readDisc(fromToc, tocPath.toStdString())) << errors.join('\n').toStdString();

    EXPECT_EQ(fromToc.firstTrack, fromCue.firstTrack);
    EXPECT_EQ(fromToc.lastTrack, fromCue.lastTrack);
    EXPECT_EQ(fromToc.leadOut, fromCue.leadOut);
    EXPECT_EQ(fromToc.trackTable, fromCue.trackTable);
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

TEST_F(CdDriveTest, FailedOpensShowTheSystemCodeInDecimal)
{
    QDir(dir.path()).mkdir(QStringLiteral("folder"));
    testimage::writeText(dir.filePath(QStringLiteral("notes.txt")), QStringLiteral("not a disc\n"));
    testimage::writeText(dir.filePath(QStringLiteral("lost.cue")),
                         QStringLiteral("FILE \"lost.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"));
    // The code is followed by the system's words for it.
    const struct {
        std::string name;
        int code;
        // The system's words as they should appear in the message. For a missing data file they
        // begin with that file's path and a colon, and the colon is what selects the message form
        // below.
        QString words;
    } cases[] = {
        {"", ENOENT, "No such file or directory"}, // an empty drive box
        {dir.filePath(QStringLiteral("missing.cue")).toStdString(), ENOENT, "No such file or directory"},
        // The data file the sheet names is not there: it is named.
        {dir.filePath(QStringLiteral("lost.cue")).toStdString(), ENOENT,
         dir.filePath(QStringLiteral("lost.bin")) + QStringLiteral(": No such file or directory")},
        {dir.filePath(QStringLiteral("notes.txt")).toStdString(), EMEDIUMTYPE, "Wrong medium type"},
        {dir.filePath(QStringLiteral("folder")).toStdString(), EISDIR, "Is a directory"},
    };
    for (const auto &test : cases) {
        SCOPED_TRACE(test.name);
        // The list is emptied for each case, so the comparison at the end also proves that a
        // failed open reports exactly one error.
        errors.clear();
        DiscToc toc;
        clearDiscToc(toc);
        EXPECT_FALSE(openDrive(toc, test.name));
        EXPECT_EQ(toc.openFlag, 0u);
        // There are three forms. Without a name the text says that no drive was chosen; with a
        // missing data file it names that file and gives no advice to choose another image;
        // otherwise it gives code, name and the system's words. The folder, for example, fails
        // with EISDIR, which is 21 on Linux: "return code 21 (<path>/folder: Is a directory)",
        // followed by the advice.
        const QString expected =
            test.name.empty()
                ? QStringLiteral("CD-ROM open failed with return code 2 (no drive chosen). Choose a drive or a disc "
                                 "image (.cue, .toc, .nrg).")
            : test.code == ENOENT && test.words.contains(QLatin1Char(':'))
                ? QStringLiteral("CD-ROM open failed with return code 2 (%1)").arg(test.words)
                : QStringLiteral("CD-ROM open failed with return code %1 (%2: %3). Choose a drive or a disc image "
                                 "(.cue, .toc, .nrg).")
                      .arg(test.code)
                      .arg(QString::fromStdString(test.name), test.words);
        EXPECT_EQ(errorTexts(), QStringList{expected});
    }
}

TEST_F(CdDriveTest, ACueSheetIsReadFromTheFileItsFileLineNames)
{
    const std::vector<Track> tracks = testimage::threeTrackDisc();
    DiscToc expected;
    // The same tracks under an ordinary name give the reference that the differently named data
    // files below have to match.
    ASSERT_TRUE(readDisc(expected, image(tracks, QStringLiteral("same"))));
    // A shorter "<sheet>.bin" beside it must not be read instead.
    testimage::writeBin(QDir(dir.path()), QStringLiteral("decoy"), {{75}, {75}, {75}});
    // The data file's name differs from the sheet's in each case. With "decoy" a wrong choice
    // would show at once: decoy.bin holds 3 * 75 = 225 frames against the 4890 of disc.bin. The
    // last name has quotes, a comma and an apostrophe inside the quoted FILE name.
    const struct {
        QString sheet, dataFile;
    } cases[] = {
        {QStringLiteral("Album"), QStringLiteral("Album (Disc 1).bin")},
        {QStringLiteral("decoy"), QStringLiteral("disc.bin")},
        {QStringLiteral("quotes"), QStringLiteral("Say \"Hi\", it's.bin")},
    };
    for (const auto &test : cases) {
        SCOPED_TRACE(test.dataFile.toStdString());
        const QString sheet = testimage::writeCueImage(QDir(dir.path()), test.sheet, tracks, test.dataFile);
        ASSERT_FALSE(sheet.isEmpty());
        DiscToc toc;
        ASSERT_TRUE(openDrive(toc, sheet.toStdString()));
        // Copied while the drive is open, so that the path can still be looked up after
        // closeDrive.
        const QString links = QString::fromStdString(toc.imageLinks);
        EXPECT_FALSE(links.isEmpty());
        // The order matters: readAllTracks works from the first and last track that readDiskInfo
        // has stored, and && stops before it if that step fails.
        ASSERT_TRUE(readDiskInfo(toc) && readAllTracks(toc));
        EXPECT_EQ(toc.leadOut, expected.leadOut);
        EXPECT_EQ(toc.trackTable, expected.trackTable);
        EXPECT_TRUE(closeDrive(toc));
        EXPECT_FALSE(QFileInfo::exists(links)); // the private links go with the handle
    }
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

TEST_F(CdDriveTest, TheDataFileOfACueSheetsFileLine)
{
    // Covers a quoted name with blanks, a byte order mark with a REM line, indentation, doubled
    // blanks and CR line ends, quotes inside a quoted name, and an absolute path. FILENAME must
    // not pass for FILE, and a FILE without a name gives an empty result.
    const struct {
        const char *line;
        std::string dataFile;
    } cases[] = {
        {"FILE \"Album (Disc 1).bin\" BINARY", "/cds/Album (Disc 1).bin"},
        {"\xEF\xBB\xBFREM made by hand\r\n  FILE  disc.bin  BINARY\r", "/cds/disc.bin"},
        {"FILE \"Say \"Hi\".bin\" BINARY", "/cds/Say \"Hi\".bin"},
        {"FILE \"/elsewhere/x.bin\" BINARY", "/elsewhere/x.bin"},
        {"FILENAME x.bin\nTRACK 01 AUDIO", ""},
        {"FILE", ""},
    };
    QDir(dir.path()).mkdir(QStringLiteral("cds"));
    const QString sheet = dir.filePath(QStringLiteral("cds/a.cue"));
    for (const auto &test : cases) {
        SCOPED_TRACE(test.line);
        ASSERT_TRUE(testimage::writeText(sheet, QString::fromUtf8(test.line)));
        // A relative name is looked up in the sheet's own folder: disc.bin becomes <temporary
        // directory>/cds/disc.bin. The absolute /elsewhere/x.bin must come back unchanged, so the
        // comparison below takes it without the prefix.
        const std::string expected = test.dataFile.empty() ? "" : dir.path().toStdString() + test.dataFile;
        EXPECT_EQ(cueSheetDataFile(sheet.toStdString()),
                  test.dataFile.starts_with("/elsewhere") ? test.dataFile : expected);
    }
    // The name is derived from the sheet's alone, and the case of the extension is kept: CUE
    // becomes BIN, not bin.
    EXPECT_EQ(cueDriverDataFile("/cds/A.CUE"), "/cds/A.BIN");
    EXPECT_FALSE(isCueSheetName("/cds/a.toc"));
}

TEST_F(CdDriveTest, ReadingStopsAtTheFirstFailureWithItsMessage)
{
    DiscToc toc;
    EXPECT_FALSE(readDisc(toc, dir.filePath(QStringLiteral("missing.cue")).toStdString()));
    EXPECT_EQ(errors.size(), 1); // nothing read or closed after the failed open

    errors.clear();
    clearDiscToc(toc);
    ASSERT_TRUE(openDrive(toc, image(testimage::threeTrackDisc())));
    ASSERT_TRUE(readDiskInfo(toc));
    TocEntry entry;
    // A number no track on this disc has, so that a failed read which still wrote to the entry
    // would be noticed.
    entry.trackNumber = 77;
    EXPECT_FALSE(readTrackInfo(toc, 9, entry)); // no such track
    EXPECT_EQ(entry.trackNumber, 77);           // left as it was
    EXPECT_EQ(errorTexts(),
              QStringList{QStringLiteral("CD-ROM control failed with return code 0x1 (driver I/O error)")});
}

TEST_F(CdDriveTest, ATrackTableOfNoTracksNeedsNoControl)
{
    // Nothing is open: any control sent would fail on the error line.
    for (const auto &[first, last] : {std::pair{1, 0}, std::pair{5, 3}}) {
        DiscToc toc;
        clearDiscToc(toc);
        toc.firstTrack = std::uint8_t(first);
        toc.lastTrack = std::uint8_t(last);
        // Last minus first plus one is 0 for tracks 1 to 0, but -1 for 5 to 3. The count must be 0
        // in both cases, never negative, and readAllTracks then succeeds with an empty table.
        EXPECT_EQ(toc.trackCount(), 0);
        EXPECT_TRUE(readAllTracks(toc));
        EXPECT_TRUE(toc.trackTable.empty());
    }
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(CdDriveTest, ClosingClearsTheOpenFlagSoDestroyDoesNotCloseAgain)
{
    DiscToc toc;
    clearDiscToc(toc);
    ASSERT_TRUE(openDrive(toc, image(testimage::threeTrackDisc())));
    EXPECT_EQ(toc.openFlag, 1u);
    EXPECT_NE(toc.deviceHandle, nullptr);
    EXPECT_TRUE(closeDrive(toc));
    EXPECT_EQ(toc.openFlag, 0u);
    // A second close would put an error on the line, as the closeDrive at the end of this test
    // does. The empty list shows that destroyDiscToc goes by the cleared open flag and leaves the
    // drive alone.
    destroyDiscToc(toc);
    EXPECT_TRUE(errors.isEmpty());

    // Without an open drive every control fails, and so does a close.
    EXPECT_FALSE(readDiskInfo(toc));
    EXPECT_FALSE(stopAudio(toc));
    EXPECT_FALSE(closeDrive(toc));
    // libcdio's own words for its codes, the system's for errno.
    const QString uninit = QStringLiteral("CD-ROM control failed with return code 0x3 (driver not initialized)");
    // The errors stand in call order: readDiskInfo and stopAudio fail with the same driver code,
    // then closeDrive fails with EBADF, which is 9.
    EXPECT_EQ(
        errorTexts(),
        (QStringList{uninit, uninit, QStringLiteral("CD-ROM close failed with return code 9 (Bad file descriptor)")}));
}

TEST_F(CdDriveTest, AnImageCannotPlayOrStop)
{
    const std::string disc = image(testimage::threeTrackDisc());
    // libcdio's words, its spelling.
    const QString unsupported =
        QStringLiteral("CD-ROM control failed with return code 0x2 (driver operatation not supported)");

    // The blanks and the newline around the path are there to show that the name is trimmed before
    // the image is opened; otherwise the error would be that of a failed open.
    playTrackOnDrive("  " + disc + "\n", 2);
    // The stop before play fails: an image has no audio control, and the
    // play that would fail for the same reason counts no second error.
    EXPECT_EQ(errorTexts(), QStringList{unsupported});

    errors.clear();
    stopDrive(disc);
    EXPECT_EQ(errorTexts(), QStringList{unsupported});

    errors.clear();
    playTrackOnDrive("", 1); // nothing follows a failed open
    stopDrive(" ");
    const QString missing = QStringLiteral(
        "CD-ROM open failed with return code 2 (no drive chosen). Choose a drive or a disc image (.cue, .toc, .nrg).");
    // One error for each call: after a failed open neither function goes on to a control or a
    // close, which would add errors of their own. A name of blanks only counts as no drive chosen.
    EXPECT_EQ(errorTexts(), (QStringList{missing, missing}));
}

TEST(DriveName, IsTheWholeBoxTextTrimmed)
{
    // Only the ends are trimmed. The blank inside "My Disc.cue" stays, so a path is not cut at its
    // first space, and a box holding nothing but blanks gives an empty name.
    const std::pair<const char *, const char *> cases[] = {
        {"/dev/sr0", "/dev/sr0"},
        {"  /dev/sr1\t\n", "/dev/sr1"},
        {" /home/me/My Disc.cue ", "/home/me/My Disc.cue"},
        {" \t ", ""},
        {"", ""},
    };
    for (const auto &[box, name] : cases)
        EXPECT_EQ(driveNameFromBox(box), name) << box;
}

} // namespace

namespace {

// "Eject when done" opens a device's tray through the call it is given (the
// libcdio one in the program), never a disc image's.
TEST(EjectDisc, CallsForADeviceAndLeavesAnImageAlone)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString cue = testimage::writeCueImage(QDir(dir.path()), QStringLiteral("disc"), testimage::threeTrackDisc());
    ASSERT_FALSE(cue.isEmpty());
    std::vector<std::string> calls;
    // Takes the place of the call that opens the tray and notes the device instead. It reports
    // success, so a false from ejectDisc below means that the call was not made.
    const EjectCall record = [&calls](const std::string &device) {
        calls.push_back(device);
        return true;
    };
    EXPECT_TRUE(isDiscImage(cue.toStdString()));
    EXPECT_FALSE(ejectDisc(cue.toStdString(), record));
    // The image's data file is refused like its sheet, and so is an empty name.
    EXPECT_FALSE(ejectDisc(dir.filePath(QStringLiteral("disc.bin")).toStdString(), record));
    EXPECT_FALSE(ejectDisc("", record));
    EXPECT_TRUE(calls.empty());

    // A device node, or a device that is not there now: the call is made.
    EXPECT_FALSE(isDiscImage("/dev/null"));
    // The name must reach the call unchanged, and the call's result is what ejectDisc returns. No
    // tray moves, since the recorder is called in place of the real one.
    EXPECT_TRUE(ejectDisc("/dev/null", record));
    EXPECT_TRUE(ejectDisc("/dev/sr7", record));
    EXPECT_EQ(calls, (std::vector<std::string>{"/dev/null", "/dev/sr7"}));
}

} // namespace

// The drives listed ahead are the drives listed then; the next listing asks
// the system again.
TEST(CdDrives, APrefetchedListingIsTheListing)
{
    // Compares listings only with each other, so it also holds on a machine without a drive, where
    // they are empty. It does rely on no drive coming or going between the calls.
    const std::vector<std::string> now = listCdDrives();
    prefetchCdDrives();
    EXPECT_EQ(listCdDrives(), now);
    EXPECT_EQ(listCdDrives(), now);
}
