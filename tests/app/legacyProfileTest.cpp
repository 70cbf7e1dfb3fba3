/*
 * Loads a settings profile in an older on-disk form through the real main window, compares the
 * controls with the stored values, closes the window so that it saves, and compares the written
 * file key by key. The fixture copies the checked-in profile into a temporary directory and makes
 * that directory current, so the original is not touched. start() builds the window and then
 * places it; stop() lets the pages save before the window's place is written and the window is
 * released. The test runs this pair twice, the second time on the file the first round wrote.
 */
#include "app/clientWindow.h"
#include "app/frameWindow.h"
#include "app/windowPosition.h"
#include "cd/ui/cdPage.h"
#include "cddb/ui/cddbPage.h"
#include "core/profile.h"
#include "tools/ui/mp3Page.h"
#include "ui/dialogs/controls.h"
#include "ui/lists/modelList.h"
#include "ui/pages/controlId.h"
#include "ui/pages/pageDialog.h"
#include "wav/ui/wavPage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QScreen>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <vector>

namespace {

// The profile an earlier version wrote, every value a byte array where it
// was not a text (see fixtures/README.md for how it was made).
const QString kLegacyProfile = QStringLiteral(QUENDRIL_TEST_DIR "/fixtures/legacy-QUENDRIL.INI");

// Adds y and height by hand because QRect::bottom() is one less: a desktop at y 0 with height 1080
// gives 1080 here and 1079 there. The virtual geometry spans several screens, so y need not be 0.
int desktopBottom()
{
    const QRect desktop = QGuiApplication::primaryScreen()->virtualGeometry();
    return desktop.y() + desktop.height();
}

// "Group/key" -> the value as the file's text holds it.
std::map<QString, QString> fileValues(const QByteArray &text)
{
    // A map makes the comparison independent of the order of groups and keys in the file. A key
    // met twice keeps its last value.
    std::map<QString, QString> values;
    QString group;
    for (const QByteArray &line : text.split('\n')) {
        // The two dropped characters are the brackets: "[CD]" has size 4, and mid(1, 2) leaves
        // "CD". The group holds until the next header.
        if (line.startsWith('[') && line.endsWith(']')) {
            group = QString::fromUtf8(line.mid(1, line.size() - 2));
        } else if (const qsizetype equals = line.indexOf('='); equals > 0) {
            // Only the first equals sign divides the line, so Comments="ripped = kept" under [CD]
            // becomes "CD/Comments" with the rest as its value. Quotes and escapes such as %20
            // stay undecoded, since the test is about the text as written. Lines with no equals
            // sign, or one in the first column, are skipped.
            values[group + QLatin1Char('/') + QString::fromUtf8(line.left(equals))] =
                QString::fromUtf8(line.mid(equals + 1));
        }
    }
    return values;
}

// Takes the rows from top to bottom, selected or not, so a comparison checks the order too.
QStringList itemTexts(const QListWidget *list)
{
    QStringList texts;
    for (int row = 0; row < list->count(); ++row)
        texts << list->item(row)->text();
    return texts;
}

// Walks the rows instead of asking for the selected items, so the numbers come out ascending and
// count from 0, as in the saved "1, 8".
std::vector<int> selectedRows(const QListWidget *list)
{
    std::vector<int> rows;
    for (int row = 0; row < list->count(); ++row)
        if (list->item(row)->isSelected())
            rows.push_back(row);
    return rows;
}

class LegacyProfileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The current directory belongs to the whole process, so it is kept here for TearDown() to
        // put back for later tests.
        previousDir = QDir::currentPath();
        QDir::setCurrent(dir.path());
        ASSERT_TRUE(QFile::copy(kLegacyProfile, profile())) << kLegacyProfile.toStdString();
        // A copy takes over the permissions of its source. If the fixture is read-only in the
        // source tree, the save in stop() would fail without this.
        QFile::setPermissions(profile(), QFile::ReadOwner | QFile::WriteOwner);
    }

    void TearDown() override
    {
        // When an assertion ends a test before stop(), the window still exists. It has to go while
        // the temporary directory is still current; after stop() this does nothing.
        frame.reset();
        QDir::setCurrent(previousDir);
    }

    QString profile() const { return dir.filePath(QString::fromLatin1(kProfileName)); }

    QByteArray fileText() const
    {
        // A file that cannot be opened gives an empty text. The searches for unwanted markers
        // would pass on that, but the comparison of the whole map fails.
        QFile file(profile());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // The main window as the program builds it: its pages load the profile.
    void start()
    {
        // stop() has released the window before, so a second start() gets fresh controls, not ones
        // still filled from the first round.
        frame = std::make_unique<FrameWindow>();
        ASSERT_TRUE(frame->client()->create());
        ASSERT_TRUE(restoreWindowPosition(frame.get(), profile()));
    }

    // As the program ends: the pages save, then the window's place.
    void stop()
    {
        // The place is read from the frame itself, so the frame may be released only after both
        // saves.
        frame->client()->closeWindow();
        ASSERT_TRUE(saveWindowPosition(frame.get(), profile()));
        frame.reset();
    }

    // A control of the page that holds the control anchor: ids are unique
    // within a page only.
    template <typename T> T *control(int id, int anchor) const
    {
        // Finds the anchor anywhere in the window, climbs to the page around it and looks for the
        // id below that page. The anchor must therefore lead to the right page by its id alone. If
        // the anchor or the control is missing, the result is null and the failure names the id.
        const QObject *page = findControlObject(frame->client(), anchor);
        while (page && !qobject_cast<const PageDialog *>(page))
            page = page->parent();
        T *found = page ? findControl<T>(page, id) : nullptr;
        EXPECT_NE(found, nullptr) << id;
        return found;
    }
    // These three differ only in the anchor that picks the page. That is how kCustom of the CD
    // page and kCustom of the MP3 page are kept apart.
    template <typename T> T *cd(int id) const { return control<T>(id, cdpage::kTrackList); }
    template <typename T> T *mp3(int id) const { return control<T>(id, mp3page::kEncoderBox); }
    template <typename T> T *cddb(int id) const { return control<T>(id, cddbpage::kServers); }

    // Every setting the fixture holds, as the controls show it.
    void expectEverySetting() const
    {
        EXPECT_EQ(cd<DropDownList>(cdpage::kGrabberBox)->entryText(), QStringLiteral("retired-grabber"));
        EXPECT_EQ(cd<QComboBox>(cdpage::kDriveBox)->currentText(), QStringLiteral("/dev/sr1"));
        EXPECT_EQ(cd<QLineEdit>(cdpage::kTempDir)->text(), QStringLiteral("/tmp/grab/"));
        EXPECT_EQ(cd<QLineEdit>(cdpage::kCustom)->text(), QStringLiteral("-Z --never-skip"));
        EXPECT_TRUE(cd<QCheckBox>(cdpage::kSuperGrab)->isChecked());
        EXPECT_TRUE(cd<QCheckBox>(cdpage::kUseCddb)->isChecked());
        // The comma matters: in the INI form an unquoted comma separates list items, so this title
        // must come back as one text.
        EXPECT_EQ(cd<QLineEdit>(cdpage::kTitle)->text(), QStringLiteral("Abbey Road, Remastered"));
        // The two bytes are the UTF-8 form of one letter. fromUtf8() joins them, where a
        // QStringLiteral would take each escape as a character of its own.
        EXPECT_EQ(cd<QLineEdit>(cdpage::kArtist)->text(), QString::fromUtf8("Die \xc3\x84rzte"));
        EXPECT_EQ(cd<QLineEdit>(cdpage::kComment)->text(), QStringLiteral("ripped = kept"));
        EXPECT_EQ(cd<QLineEdit>(cdpage::kCategory)->text(), QStringLiteral("rock"));
        const ContainerInfo tracks = cd<ModelList>(cdpage::kTrackList)->containerInfo();
        // One word of flags here, separate keys in the file: CV_NAME is saved as View "name", and
        // CV_MINI, CV_FLOW and CA_DETAILSVIEWTITLES as three keys that are "true".
        EXPECT_EQ(tracks.attributes, CV_NAME | CV_FLOW | CV_MINI | CA_DETAILSVIEWTITLES);
        EXPECT_EQ(tracks.splitBar, 150);

        EXPECT_EQ(mp3<DropDownList>(mp3page::kEncoderBox)->entryText(), QStringLiteral("retired-encoder"));
        EXPECT_EQ(mp3<QComboBox>(mp3page::kBitrateBox)->currentText(), QStringLiteral("192"));
        EXPECT_TRUE(mp3<QCheckBox>(mp3page::kHighQuality)->isChecked());
        EXPECT_FALSE(mp3<QCheckBox>(mp3page::kLowPriority)->isChecked());
        EXPECT_EQ(mp3<QLineEdit>(mp3page::kMp3Directory)->text(), QStringLiteral("/music/mp3/"));
        EXPECT_EQ(mp3<QLineEdit>(mp3page::kCustom)->text(), QStringLiteral("--preset extreme"));
        EXPECT_TRUE(mp3<QCheckBox>(mp3page::kRemoveDeselect)->isChecked());

        // (The notebook carries the WAV list's id too.)
        ModelList *wavList = nullptr;
        // Searching by type as well as id passes over the notebook, which a search by id alone
        // could return.
        for (ModelList *list : frame->client()->findChildren<ModelList *>())
            if (controlId(list) == kWavListId)
                wavList = list;
        // Fatal, because the lines below use the pointer.
        ASSERT_NE(wavList, nullptr);
        QStringList paths;
        for (int row = 0; row < wavList->rowCount(); ++row)
            paths << wavList->model()->index(row, wavList->nameColumn()).data().toString();
        // The second path holds a comma and must stay one row, so three rows are expected, not
        // four. The last literal is split because "c" is a hex digit: unsplit, the escape would
        // read on as \xafc.
        EXPECT_EQ(paths, (QStringList{QStringLiteral("/music/one.wav"), QStringLiteral("/music/two, three.wav"),
                                      QString::fromUtf8("/music/\xc3\xbcn\xc3\xaf"
                                                        "code.wav")}));
        EXPECT_EQ(wavList->containerInfo().attributes, CV_DETAIL | CA_DETAILSVIEWTITLES);
        EXPECT_EQ(wavList->containerInfo().splitBar, 180);

        const auto *servers = cddb<QListWidget>(cddbpage::kServers);
        EXPECT_EQ(itemTexts(servers), (QStringList{"freedb.example:8880", "one.example:888", "two.example:888",
                                                   "three.example:888", "four.example:888", "five.example:888",
                                                   "six.example:888", "seven.example:888", "eight.example:8880"}));
        // Row 1 is one.example:888 and row 8 is eight.example:8880, the last of nine. The
        // selection is stored by row, so it is right only if the order of the servers is kept too.
        EXPECT_EQ(selectedRows(servers), (std::vector<int>{1, 8}));
        const auto *http = cddb<QListWidget>(cddbpage::kHttpServers);
        EXPECT_EQ(itemTexts(http), (QStringList{"http://gnudb.example:80/~cddb/cddb.cgi",
                                                "http://other.example:8080/cgi-bin/cddb.cgi"}));
        EXPECT_EQ(selectedRows(http), std::vector<int>{0});
        // Percent signs in a value are plain text. Only key names use them as escapes, as in
        // "Use%20CDDB".
        EXPECT_EQ(cddb<QLineEdit>(cddbpage::kFormat)->text(), QStringLiteral("%a - %t"));
        EXPECT_EQ(cddb<QLineEdit>(cddbpage::kFallbackFormat)->text(), QStringLiteral("%l-%k"));
        EXPECT_EQ(cddb<QLineEdit>(cddbpage::kProxy)->text(), QStringLiteral("http://proxy.example:3128"));
        EXPECT_EQ(cddb<QLineEdit>(cddbpage::kEmail)->text(), QStringLiteral("me@example.org"));
        EXPECT_TRUE(cddb<QCheckBox>(cddbpage::kUseHttp)->isChecked());
        EXPECT_FALSE(cddb<QCheckBox>(cddbpage::kTryAll)->isChecked());

        // The normal geometry is the place the window has when it is not maximized, which is the
        // one the profile describes.
        const QRect place = frame->normalGeometry();
        EXPECT_EQ(place.x(), 40);
        // The stored y counts upwards from the bottom of the desktop to the bottom edge of the
        // window. With a desktop bottom of 1080, a window 480 high has its top at 550, and 1080 -
        // (550 + 480) = 50. Measured this way, the check does not depend on the screen's height.
        EXPECT_EQ(desktopBottom() - (place.y() + place.height()), 50);
        EXPECT_EQ(place.size(), QSize(640, 480));
        EXPECT_FALSE(frame->isMaximized());
    }

    // Declared before the window: members are destroyed in reverse order, so the directory
    // outlasts it.
    QTemporaryDir dir;
    QString previousDir;
    std::unique_ptr<FrameWindow> frame;
};

// The earlier version's file loads whole, is saved typed, and the typed file
// loads whole again.
TEST_F(LegacyProfileTest, EverySettingSurvivesAndIsSavedTyped)
{
    // Guards the test itself. Were the fixture already in the typed form, finding no "@ByteArray"
    // after the save would prove nothing.
    ASSERT_TRUE(fileText().contains("SuperGrab=@ByteArray(\\x1)")) << "the fixture is the old form";

    start();
    expectEverySetting();
    stop();

    const QByteArray text = fileText();
    // "@ByteArray" and "@Variant" are how QSettings marks values it cannot write as plain text. A
    // bool or number saved with its own type needs neither.
    EXPECT_FALSE(text.contains("@ByteArray")) << text.constData();
    EXPECT_FALSE(text.contains("@Variant")) << text.constData();
    const std::map<QString, QString> values = fileValues(text);
    // The whole map is compared, so a lost, changed or additional key fails alike. Keys and values
    // are the raw text: %20 is a space, a backslash divides nested groups, and quotes enclose a
    // text with a comma or equals sign. In a list only the item that needs them has quotes, as the
    // second WAV path shows. The number of encoders depends on the machine and is computed.
    const std::map<QString, QString> expected = {
        {"CD/Grabber", "retired-grabber"},
        {"CD/Drive", "/dev/sr1"},
        {"CD/TempDir", "/tmp/grab/"},
        {"CD/Custom", "-Z --never-skip"},
        {"CD/SuperGrab", "true"},
        {"CD/Use%20CDDB", "true"},
        {"CD/Title", "\"Abbey Road, Remastered\""},
        {"CD/Artist", QString::fromUtf8("Die \xc3\x84rzte")},
        {"CD/Comments", "\"ripped = kept\""},
        {"CD/Category", "rock"},
        {"CD/EjectWhenDone", "false"}, // new since then
        {"CD/ContainerInfo\\View", "name"},
        {"CD/ContainerInfo\\MiniIcons", "true"},
        {"CD/ContainerInfo\\Flowed", "true"},
        {"CD/ContainerInfo\\DetailsTitles", "true"},
        {"CD/ContainerInfo\\SplitBar", "150"},
        {"CD/ContainerInfo\\LastLeftField", "1"},
        {"MP3/Encoder", "retired-encoder"},
        {"MP3/Bitrate", "192"},
        {"MP3/HighQuality", "true"},
        {"MP3/LowPriority", "false"},
        {"MP3/MP3Dir", "/music/mp3/"},
        {"MP3/Custom", "--preset extreme"},
        {"MP3/RemoveDeSelect", "true"},
        // Not in the earlier version's file: the page's default, all cores.
        {"MP3/Encoders", QString::number(std::max(1, QThread::idealThreadCount()))},
        {"MP3/ShowToolWindows", "false"}, // new since then: the Tool output window opens only on demand
        {"MP3/ID3v2", "true"},            // new since then: MP3 files of tracks get an ID3v2 tag
        {"MP3/WriteLogAndCue", "true"},
        {"MP3/WritePlaylist", "true"},
        {"MP3/ReplayGain", "true"},
        {"MP3/WavListAlbum", "false"},
        {"MP3/CoverArt", "true"},
        {"WAV/WavList", QString::fromUtf8("/music/one.wav, \"/music/two, three.wav\", /music/\xc3\xbcn\xc3\xaf"
                                          "code.wav")},
        {"WAV/ContainerInfo\\View", "details"},
        {"WAV/ContainerInfo\\MiniIcons", "false"},
        {"WAV/ContainerInfo\\Flowed", "false"},
        {"WAV/ContainerInfo\\DetailsTitles", "true"},
        {"WAV/ContainerInfo\\SplitBar", "180"},
        {"WAV/ContainerInfo\\LastLeftField", "1"},
        {"CDDB/Servers", "freedb.example:8880, one.example:888, two.example:888, three.example:888, "
                         "four.example:888, five.example:888, six.example:888, seven.example:888, "
                         "eight.example:8880"},
        {"CDDB/Selected%20servers", "1, 8"},
        {"CDDB/HTTP%20servers", "http://gnudb.example:80/~cddb/cddb.cgi, http://other.example:8080/cgi-bin/cddb.cgi"},
        {"CDDB/Selected%20HTTP%20servers", "0"},
        {"CDDB/Format", "%a - %t"},
        {"CDDB/Fallback%20format", "%l-%k"},
        {"CDDB/Proxy", "http://proxy.example:3128"},
        {"CDDB/E-Mail", "me@example.org"},
        {"CDDB/Use%20HTTP", "true"},
        {"CDDB/Try%20All", "false"},
        // Not in the earlier version's file: a profile without the key names
        // discs through MusicBrainz, as a new one does.
        {"CDDB/Use%20MusicBrainz", "true"},
        {"CDDB/MusicBrainz%20server", "https://musicbrainz.org"},
        {"CDDB/AccurateRip%20server", "http://www.accuraterip.com"},
        {"CDDB/Cover%20art%20server", "https://coverartarchive.org"},
        {"Position/state", "0"},
        {"Position/x", "40"},
        {"Position/y", "50"},
        {"Position/cx", "640"},
        {"Position/cy", "480"},
    };
    EXPECT_EQ(values, expected) << text.constData();

    // This round reads the file that the first stop() wrote, so it covers loading the typed form,
    // with the same expectations as for the old one.
    start();
    expectEverySetting();
    stop();
    EXPECT_EQ(fileValues(fileText()), expected) << "a typed profile is saved as it was loaded";
}

} // namespace
