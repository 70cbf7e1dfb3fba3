/*
 * Tests the text-to-bitrate and size-estimate functions on tables of values, then drives the MP3
 * page through its controls. The page tests share a fixture that makes a temporary directory
 * current, writes a tool file and an empty profile there, and builds the page from them. A test
 * opens the page, changes controls or stored values, closes it with a save and opens it again, so
 * that what was kept can be read from the controls, the getters and the profile's text. Bitrate
 * signals are collected from before the load, so both their values and their number are checked.
 */
#include "tools/ui/mp3Page.h"
#include "core/profile.h"
#include "tools/mp3Bitrate.h"
#include "tools/toolLists.h"
#include "ui/dialogs/controls.h"
#include "ui/dialogs/dialogs.h"
#include "ui/dialogs/pathChooser.h"
#include "ui/pages/controlId.h"
#include "ui/pages/pageDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QSettings>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QToolButton>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

struct BitrateTextCase {
    const char *text;
    std::uint16_t kbps;
};

TEST(Mp3Bitrate, TakesTheLeadingDigitsOfTheFirstSevenCharacters)
{
    // The number must start at the first character, so " 64" gives 0. The result keeps only 16
    // bits: 1234567 becomes 54919 and 70000 becomes 4464. "12345678" is cut to seven characters
    // before it is read, hence the same result as "1234567".
    const BitrateTextCase cases[] = {
        {"128", 128},
        {"Default", 0},
        {"192k", 192},
        {"", 0},
        {" 64", 0},
        {"320 kb/s", 320},
        {"1234567", 1234567 & 0xFFFF},
        {"12345678", 1234567 & 0xFFFF},
        {"70000", 70000 - 65536},
    };
    for (const auto &c : cases)
        EXPECT_EQ(bitrateFromText(c.text), c.kbps) << c.text;
}

// The first three members are the arguments in call order; the last is the expected size in bytes.
struct SizeCase {
    std::uint32_t bytes;
    std::uint32_t bytesPerSecond;
    std::uint16_t kbps;
    std::uint32_t mp3Size;
};

TEST(Mp3Bitrate, EstimatesTheMp3SizeRoundingHalfUp)
{
    // The size is seconds of audio times kbps times 125 bytes. In the first row 10584000 / 176400
    // is 60 seconds, and 60 * 128 * 125 is 960000. The last row stops at the 32-bit maximum; a
    // product that wrapped round would give 0xFFFF63C0 instead.
    const SizeCase cases[] = {
        {10584000, 176400, 128, 960000},
        {10584000, 176400, 0, 0},         // "Default": no estimate
        {10584000, 0, 128, 0},            // a header without a byte rate
        {706, 176400, 1, 1},              // 0.50028 rounds up
        {705, 176400, 1, 0},              // 0.49957 rounds down
        {88200, 88200, 64, 8000},         // mono CD audio: one second at 64 kb/s
        {0xFFFFFFFF, 1, 320, 0xFFFFFFFF}, // kept to 32 bits
    };
    for (const auto &c : cases)
        EXPECT_EQ(estimateMp3Size(c.bytes, c.bytesPerSecond, c.kbps), c.mp3Size)
            << c.bytes << " " << c.bytesPerSecond << " " << c.kbps;
}

// The MP3 page as the program builds it, in a directory of its own holding a
// tool file with two encoders and, after the first close, the profile.
class Mp3PageTest : public ::testing::Test {
protected:
    // The change of directory comes before the files are written, because their names are relative
    // and would otherwise land in the directory the tests were started from.
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        oldDir_ = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(dir_.path()));
        // The profile is kept here: the current directory holds one.
        ASSERT_TRUE(QFile(QStringLiteral("QUENDRIL.INI")).open(QIODevice::WriteOnly));
        QFile cfg(QStringLiteral("quendril.cfg"));
        ASSERT_TRUE(cfg.open(QIODevice::WriteOnly));
        // A blank line separates the two encoder entries. Both have an encoderbitrate piece, so
        // the bitrate box is enabled for either one. The text reaches the disk when cfg is
        // destroyed at the end of this function.
        cfg.write("encoderid=Lame fast\nencoderexe=lame\nencoderbitrate=\"-b \"\n\n"
                  "encoderid=Lame best\nencoderexe=lame\nencoderbitrate=\"-b \"\n");
    }

    // The page goes first, while its directory is still current. The old directory is restored
    // before dir_ is destroyed, since some platforms refuse to remove a directory that is in use
    // as the current one.
    void TearDown() override
    {
        page_.reset();
        QDir::setCurrent(oldDir_);
    }

    // Builds a fresh page from the tool file and profile as they stand now, so a test must write
    // its changes to either one before calling this. A page still open is replaced without being
    // saved.
    PageDialog &openPage()
    {
        tools_ = readToolLists();
        page_.reset(createDialog(200));
        // The pointer is not kept here; from now on the page is reached through the dialog, by
        // mp3().
        new tools::Mp3Page(*page_, tools_.encoders);
        told_.clear();
        // Connected before load(), so that the signal sent while loading is recorded too. With the
        // page as context object, the connection ends when the page is destroyed.
        QObject::connect(mp3(), &tools::Mp3Page::bitrateChanged, mp3(),
                         [this](std::uint16_t kbps) { told_.push_back(kbps); });
        mp3()->load();
        return *page_;
    }

    // Saves, then destroys the page. A test that wants the profile left as it was calls
    // page_.reset() instead.
    void closePage()
    {
        page_->page()->save();
        page_.reset();
    }

    template <typename T> T *control(int id) { return findControl<T>(page_.get(), id); }
    // Needs an open page: page_ is dereferenced unchecked, so this must not be called between
    // closePage() and the next openPage().
    tools::Mp3Page *mp3() const { return qobject_cast<tools::Mp3Page *>(page_->page()); }
    QString encoderText() { return control<DropDownList>(mp3page::kEncoderBox)->entryText(); }
    QComboBox *bitrate() { return control<QComboBox>(mp3page::kBitrateBox); }

    // Returns a new QSettings on the profile's absolute path. Used as a temporary, as in
    // profile().setValue(...), it writes its change to the file when it is destroyed at the end of
    // the statement, in time for a following openPage().
    QSettings profile() { return QSettings(dir_.filePath(QStringLiteral("QUENDRIL.INI")), QSettings::IniFormat); }
    // The raw text shows how values are written, which QSettings would hide by converting them. A
    // file that can't be opened gives an empty array, so a search for a line in it fails.
    QByteArray fileText()
    {
        QFile file(dir_.filePath(QStringLiteral("QUENDRIL.INI")));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir dir_;
    QString oldDir_;
    ToolLists tools_;
    std::unique_ptr<PageDialog> page_;
    std::vector<std::uint16_t> told_; // every bitrateChanged
};

TEST_F(Mp3PageTest, FirstStartShowsTheDefaults)
{
    openPage();
    // "Default" at index 0 and 18 rates after it, ending with 320.
    EXPECT_EQ(bitrate()->count(), 19);
    EXPECT_EQ(bitrate()->itemText(0), QStringLiteral("Default"));
    EXPECT_EQ(bitrate()->itemText(18), QStringLiteral("320"));
    EXPECT_EQ(bitrate()->currentText(), QStringLiteral("128"));
    EXPECT_EQ(control<QComboBox>(mp3page::kEncoderBox)->count(), 2);
    EXPECT_EQ(encoderText(), QStringLiteral("Lame fast"));
    EXPECT_TRUE(control<QCheckBox>(mp3page::kLowPriority)->isChecked());
    EXPECT_FALSE(control<QCheckBox>(mp3page::kHighQuality)->isChecked());
    EXPECT_FALSE(control<QCheckBox>(mp3page::kRemoveDeselect)->isChecked());
    EXPECT_TRUE(control<QLineEdit>(mp3page::kMp3Directory)->text().isEmpty());
    EXPECT_TRUE(control<QLineEdit>(mp3page::kCustom)->text().isEmpty());
    EXPECT_FALSE(control<QCheckBox>(mp3page::kShowToolWindows)->isChecked()) << "the Tool output window on demand";
    EXPECT_FALSE(mp3()->showToolWindows());
    EXPECT_EQ(mp3()->bitrate(), 128);
    EXPECT_EQ(told_, std::vector<std::uint16_t>{128}) << "the loaded bitrate is told once";
    // What a disc's files get: on, but the WAV list as one album.
    for (const int id :
         {mp3page::kWriteLogAndCue, mp3page::kWritePlaylist, mp3page::kReplayGainTags, mp3page::kCoverArt})
        EXPECT_TRUE(control<QCheckBox>(id)->isChecked()) << id;
    EXPECT_FALSE(control<QCheckBox>(mp3page::kWavListAsAlbum)->isChecked());
}

// Each new option of the page under its own key, back after a restart; a
// profile of before them gives their defaults.
TEST_F(Mp3PageTest, TheFileOptionsSurviveARestart)
{
    // Ties each check box to its profile key and to the getter that must agree with it, so one
    // loop can test all three.
    const struct {
        int id;
        const char *key;
        bool (tools::Mp3Page::*read)() const;
    } options[] = {{mp3page::kWriteLogAndCue, "MP3/WriteLogAndCue", &tools::Mp3Page::writeLogAndCue},
                   {mp3page::kWritePlaylist, "MP3/WritePlaylist", &tools::Mp3Page::writePlaylist},
                   {mp3page::kReplayGainTags, "MP3/ReplayGain", &tools::Mp3Page::replayGainTags},
                   {mp3page::kWavListAsAlbum, "MP3/WavListAlbum", &tools::Mp3Page::wavListAsAlbum},
                   {mp3page::kCoverArt, "MP3/CoverArt", &tools::Mp3Page::coverArt}};
    openPage();
    for (const auto &option : options) {
        QCheckBox *box = control<QCheckBox>(option.id);
        ASSERT_NE(box, nullptr) << option.id;
        EXPECT_FALSE(box->toolTip().isEmpty()) << option.id;
        EXPECT_EQ(box->objectName().toInt(), option.id);
        // Every box is flipped away from its default. The four that start on go off and the album
        // box goes on, so after the restart the album box alone must be checked. A value that was
        // not stored would come back as its default and fail.
        box->setChecked(!box->isChecked());
    }
    closePage();
    QSettings stored = profile();
    EXPECT_EQ(stored.value(QStringLiteral("MP3/WriteLogAndCue")).toString(), "false");
    EXPECT_EQ(stored.value(QStringLiteral("MP3/WavListAlbum")).toString(), "true");
    openPage();
    for (const auto &option : options) {
        EXPECT_EQ(control<QCheckBox>(option.id)->isChecked(), option.id == mp3page::kWavListAsAlbum) << option.key;
        EXPECT_EQ((mp3()->*option.read)(), option.id == mp3page::kWavListAsAlbum) << option.key;
        EXPECT_TRUE(stored.contains(QLatin1String(option.key))) << option.key;
    }
}

// The bitrate box is for encoders whose command takes a bitrate: FLAC's
// entry has no bitrate piece.
TEST_F(Mp3PageTest, TheBitrateBoxFollowsTheEncodersBitratePiece)
{
    QFile cfg(QStringLiteral("quendril.cfg"));
    ASSERT_TRUE(cfg.open(QIODevice::WriteOnly | QIODevice::Truncate));
    cfg.write("encoderid=Lame\nencoderexe=lame\nencoderbitrate=\"-b \"\n\n"
              "encoderid=FLAC\nencoderexe=flac\nencoderext=flac\nencodersizeratio=0.6\n");
    // cfg stays in scope to the end of the test, so it is closed here to get the text onto the
    // disk before openPage() reads the tool lists.
    cfg.close();
    openPage();
    EXPECT_TRUE(bitrate()->isEnabled());
    control<DropDownList>(mp3page::kEncoderBox)->setCurrentIndex(1);
    EXPECT_FALSE(bitrate()->isEnabled());
    control<DropDownList>(mp3page::kEncoderBox)->setCurrentIndex(0);
    EXPECT_TRUE(bitrate()->isEnabled());
    // An encoder the tool file no longer has may take one.
    control<DropDownList>(mp3page::kEncoderBox)->setEntryText(QStringLiteral("Gone"));
    EXPECT_TRUE(bitrate()->isEnabled());
    closePage();

    // Replaces the "Gone" that closePage() has just saved. The next page then starts on FLAC, and
    // the bitrate box must be disabled by loading alone, with no change of selection by hand.
    QSettings(dir_.filePath(QStringLiteral("QUENDRIL.INI")), QSettings::IniFormat)
        .setValue(QStringLiteral("MP3/Encoder"), QStringLiteral("FLAC"));
    openPage();
    EXPECT_EQ(encoderText(), QStringLiteral("FLAC"));
    EXPECT_FALSE(bitrate()->isEnabled()) << "as loaded";
}

// The "..." beside the MP3 directory asks for a folder, starting at the one
// the field names; a cancelled choice leaves the field.
TEST_F(Mp3PageTest, TheMp3DirectoryIsPickedByItsButton)
{
    // Stands in for the folder dialog: it records the title and start folder it was given and
    // returns a prepared answer at once, so the click does not wait for a person.
    struct Chooser final : PathChooser {
        QString answer;
        QStringList asked; // title, start
        QString chooseDirectory(QWidget *, const QString &title, const QString &start) override
        {
            asked = {title, start};
            return answer;
        }
        QString chooseFile(QWidget *, const QString &, const QString &, const QString &) override { return {}; }
    };
    openPage();
    auto chooser = std::make_unique<Chooser>();
    // The page takes ownership in the next statement, so this plain pointer is the only way left
    // to set the answer and read the question. It is good only as long as the page keeps the
    // chooser.
    Chooser *seen = chooser.get();
    mp3()->setPathChooser(std::move(chooser));
    auto *button = control<QToolButton>(mp3page::kChooseMp3Directory);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), "...");
    EXPECT_EQ(button->accessibleName(), "Choose the MP3 directory");
    EXPECT_FALSE(button->toolTip().isEmpty());

    control<QLineEdit>(mp3page::kMp3Directory)->setText(dir_.path());
    seen->answer = dir_.filePath(QStringLiteral("music"));
    button->click();
    EXPECT_EQ(seen->asked, QStringList({"Choose the MP3 directory", dir_.path()}));
    // The chosen path had no slash at its end; mp3Directory() gives it with one.
    EXPECT_EQ(mp3()->mp3Directory(), dir_.filePath(QStringLiteral("music/")));

    // An empty answer is what a cancelled dialog returns.
    seen->answer.clear();
    button->click();
    EXPECT_EQ(mp3()->mp3Directory(), dir_.filePath(QStringLiteral("music/")));
    // A field naming no folder starts the dialog at home.
    EXPECT_EQ(seen->asked.value(1), QDir::homePath());
}

// The page's settings value is what its controls show, and showing a value
// sets every control.
TEST_F(Mp3PageTest, TheSettingsValueFollowsTheControlsBothWays)
{
    openPage();
    Mp3Settings settings = mp3()->settings();
    EXPECT_EQ(settings.encoder, QStringLiteral("Lame fast"));
    EXPECT_EQ(settings.bitrate, QStringLiteral("128"));
    settings.encoder = QStringLiteral("Lame best");
    settings.bitrate = QStringLiteral("Default");
    settings.highQuality = true;
    settings.lowPriority = false;
    settings.mp3Directory = QStringLiteral("/music");
    settings.custom = QStringLiteral("-q 0");
    settings.removeDeselect = true;
    settings.encodersAtOnce = 1;
    settings.showToolWindows = true;
    settings.id3v2Tag = false;
    // The values differ from those the page started with, so a control that setSettings() missed
    // would show its old value in the comparison below. The directory must come back as "/music",
    // without the slash that mp3Directory() adds.
    mp3()->setSettings(settings);
    EXPECT_EQ(mp3()->settings(), settings);
    EXPECT_EQ(bitrate()->currentText(), QStringLiteral("Default"));
    EXPECT_EQ(control<QComboBox>(mp3page::kEncoderBox)->currentIndex(), 1);
    EXPECT_TRUE(control<QCheckBox>(mp3page::kShowToolWindows)->isChecked());
    EXPECT_TRUE(mp3()->showToolWindows());
    EXPECT_EQ(mp3()->encodersAtOnce(), 1);
    EXPECT_FALSE(mp3()->id3v2Tag());
}

TEST_F(Mp3PageTest, SettingsSurviveARestart)
{
    openPage();
    control<DropDownList>(mp3page::kEncoderBox)->setEntryText(QStringLiteral("Lame best"));
    bitrate()->setEditText(QStringLiteral("Default"));
    control<QCheckBox>(mp3page::kHighQuality)->setChecked(true);
    control<QCheckBox>(mp3page::kLowPriority)->setChecked(false);
    control<QCheckBox>(mp3page::kRemoveDeselect)->setChecked(true);
    control<QLineEdit>(mp3page::kMp3Directory)->setText(QStringLiteral("/music/mp3"));
    control<QLineEdit>(mp3page::kCustom)->setText(QStringLiteral("--noreplaygain"));
    closePage();

    // Typed in the file, as a person reads it.
    const QByteArray text = fileText();
    // The newline closes each expected line, so the whole value is compared and not just its
    // beginning.
    for (const char *line : {"Encoder=Lame best\n", "Bitrate=Default\n", "HighQuality=true\n", "LowPriority=false\n",
                             "RemoveDeSelect=true\n", "MP3Dir=/music/mp3\n", "Custom=--noreplaygain\n"})
        EXPECT_TRUE(text.contains(line)) << line << " in\n" << text.constData();
    // QSettings writes a QByteArray value in the form @ByteArray(...), so this shows that the
    // texts were stored as strings.
    EXPECT_FALSE(text.contains("@ByteArray")) << text.constData();

    openPage();
    EXPECT_EQ(encoderText(), QStringLiteral("Lame best"));
    EXPECT_EQ(bitrate()->currentText(), QStringLiteral("Default"));
    EXPECT_EQ(mp3()->bitrate(), 0);
    // "Default" counts as bitrate 0, and loading it must still send one signal.
    EXPECT_EQ(told_, std::vector<std::uint16_t>{0});
    EXPECT_TRUE(control<QCheckBox>(mp3page::kHighQuality)->isChecked());
    EXPECT_FALSE(control<QCheckBox>(mp3page::kLowPriority)->isChecked());
    EXPECT_TRUE(control<QCheckBox>(mp3page::kRemoveDeselect)->isChecked());
    EXPECT_EQ(control<QLineEdit>(mp3page::kMp3Directory)->text(), QStringLiteral("/music/mp3"));
    EXPECT_EQ(control<QLineEdit>(mp3page::kCustom)->text(), QStringLiteral("--noreplaygain"));
}

// A stored bitrate outside the list's range (8 to 320) reads as the default
// 128; inside it, a typed form such as 192k is kept.
TEST_F(Mp3PageTest, AStoredBitrateOutOfRangeReadsAsTheDefault)
{
    // 65664 is 65536 + 128: cut to 16 bits it would pass for 128, and 99999 would become 34463.
    // "-96" and "fast" have no leading digits and fall back to 128, while "Default" also reads as
    // 0 but is a valid choice and stays. 8 and 320 are the ends of the range, and 4 and 1000 lie
    // outside it.
    const struct {
        const char *stored;
        const char *shown;
        std::uint16_t kbps;
    } cases[] = {{"99999", "128", 128}, {"65664", "128", 128}, {"1000", "128", 128},  {"4", "128", 128},
                 {"0", "128", 128},     {"-96", "128", 128},   {"fast", "128", 128},  {"8", "8", 8},
                 {"320", "320", 320},   {"200", "200", 200},   {"192k", "192k", 192}, {"Default", "Default", 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.stored);
        profile().setValue(QStringLiteral("MP3/Bitrate"), QString::fromLatin1(c.stored));
        openPage();
        EXPECT_EQ(bitrate()->currentText(), QString::fromLatin1(c.shown));
        EXPECT_EQ(mp3()->bitrate(), c.kbps);
        EXPECT_EQ(told_, std::vector<std::uint16_t>{c.kbps}) << "the sizes follow what is shown";
        // Dropped without a save, so the page writes nothing back between cases.
        page_.reset();
    }
}

TEST_F(Mp3PageTest, ASavedEncoderNoLongerInTheToolFileStillShows)
{
    {
        // The inner block ends the session before the page is opened and reads the profile.
        Profile session;
        ASSERT_TRUE(session);
        session.writeText("MP3", "Encoder", QStringLiteral("Gone encoder"));
    }
    openPage();
    EXPECT_EQ(encoderText(), QStringLiteral("Gone encoder"));
    // The unknown name is shown as text only; the list keeps the two encoders of the tool file.
    // Closing must then save the name unchanged.
    EXPECT_EQ(control<QComboBox>(mp3page::kEncoderBox)->count(), 2);
    closePage();
    EXPECT_EQ(profile().value(QStringLiteral("MP3/Encoder")).toString(), QStringLiteral("Gone encoder"));
}

TEST_F(Mp3PageTest, EmptyTextsAreNotStoredAndFlagsOfAnotherFormAreIgnored)
{
    {
        // Scoped so that the values are written to the file before openPage() loads them.
        QSettings ini = profile();
        ini.setValue(QStringLiteral("MP3/HighQuality"), QByteArray(2, '\1')); // neither a flag nor an old one-byte one
        ini.setValue(QStringLiteral("MP3/LowPriority"), QStringLiteral("no"));
        ini.setValue(QStringLiteral("MP3/MP3Dir"), QStringLiteral("/old"));
    }
    openPage();
    EXPECT_FALSE(control<QCheckBox>(mp3page::kHighQuality)->isChecked());
    EXPECT_TRUE(control<QCheckBox>(mp3page::kLowPriority)->isChecked()) << "the page's default stays";
    EXPECT_EQ(control<QLineEdit>(mp3page::kMp3Directory)->text(), QStringLiteral("/old"));
    control<QLineEdit>(mp3page::kMp3Directory)->clear();
    closePage();
    QSettings stored = profile();
    // The key held "/old" before, so saving an empty field must remove it, or the old directory
    // would return at the next start. Custom had no text at any time and gets no key.
    EXPECT_FALSE(stored.contains(QStringLiteral("MP3/MP3Dir")));
    EXPECT_FALSE(stored.contains(QStringLiteral("MP3/Custom")));
    EXPECT_TRUE(fileText().contains("HighQuality=false\n"));
}

TEST_F(Mp3PageTest, TypingABitrateTellsEveryChange)
{
    openPage();
    page_->show();
    QLineEdit *edit = bitrate()->lineEdit();
    ASSERT_NE(edit, nullptr);
    edit->clear();
    // Clearing the edit may itself send a signal, so the record is emptied after it and holds the
    // typed keys only.
    told_.clear();
    QTest::keyClicks(edit, QStringLiteral("192k"));
    // One signal for each key: "1", "19", "192" and "192k". The last one repeats 192, because a
    // change of text is told even when the bitrate it gives stays the same.
    EXPECT_EQ(told_, (std::vector<std::uint16_t>{1, 19, 192, 192}));
    EXPECT_EQ(mp3()->bitrate(), 192);

    // Choosing from the list tells as well.
    told_.clear();
    bitrate()->setCurrentIndex(9); // "80"
    // A choice changes both the index and the edit text, yet must be told just once.
    EXPECT_EQ(told_, std::vector<std::uint16_t>{80});
}

// "Encoders at once": 1 up to the cores, the cores at first, kept as a number;
// a stored value out of that range reads as the cores.
TEST_F(Mp3PageTest, EncodersAtOnceRangeDefaultAndProfile)
{
    // The same lower bound of 1 as the box has, so the expected range holds at least one value on
    // any machine.
    const int cores = std::max(1, QThread::idealThreadCount());
    openPage();
    QSpinBox *encoders = control<QSpinBox>(mp3page::kEncodersAtOnce);
    ASSERT_NE(encoders, nullptr);
    EXPECT_EQ(encoders->minimum(), 1);
    EXPECT_EQ(encoders->maximum(), cores);
    EXPECT_EQ(mp3()->encodersAtOnce(), cores);
    encoders->setValue(1);
    EXPECT_EQ(mp3()->encodersAtOnce(), 1);
    closePage();
    EXPECT_TRUE(fileText().contains("Encoders=1\n")) << fileText().constData();

    const struct {
        QVariant stored;
        int shown;
    } cases[] = {{1, 1}, {cores, cores}, {0, cores}, {cores + 1, cores}, {QStringLiteral("many"), cores}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.stored.toString().toStdString());
        profile().setValue(QStringLiteral("MP3/Encoders"), c.stored);
        openPage();
        EXPECT_EQ(mp3()->encodersAtOnce(), c.shown);
        // Closing saves the corrected value, which the next case overwrites before it opens the
        // page.
        closePage();
    }
}

TEST_F(Mp3PageTest, EscapeDoesNotDismissThePage)
{
    openPage();
    page_->show();
    // A plain QDialog is rejected and hidden by Escape; the page must stay visible and keep its
    // bitrate.
    QTest::keyClick(page_.get(), Qt::Key_Escape);
    EXPECT_TRUE(page_->isVisible());
    EXPECT_EQ(bitrate()->currentText(), QStringLiteral("128"));
}

} // namespace
