// The ledger of the files a run made and has not kept: it removes only
// the files it was told of, and a grabbed WAV only while its name still
// holds the file the grab made.

#include "run/runLedger.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <string>

using conversion::RunLedger;

namespace {

class RunLedgerTest : public ::testing::Test {
protected:
    std::string make(const char *name, const QByteArray &bytes = "data")
    {
        const QString file = root_.filePath(QString::fromUtf8(name));
        QFile out(file);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(bytes);
        return file.toStdString();
    }
    static bool exists(const std::string &path) { return QFile::exists(QString::fromStdString(path)); }

    QTemporaryDir root_;
    RunLedger ledger_;
};

TEST_F(RunLedgerTest, AGrabbedWavIsRemovedOnlyWhileItIsTheFileTheGrabMade)
{
    const std::string wav = make("one.wav");
    ledger_.addGrabbedWav(wav);
    EXPECT_TRUE(ledger_.ownsGrabbedWav(wav));
    ledger_.removeGrabbedWav(wav);
    EXPECT_FALSE(exists(wav));
    EXPECT_FALSE(ledger_.ownsGrabbedWav(wav));
    EXPECT_TRUE(ledger_.empty());

    // Another file put under the name since (a new inode): it stays, and
    // the ledger forgets the name.
    const std::string replaced = make("two.wav");
    ledger_.addGrabbedWav(replaced);
    const std::string other = make("other.wav", "the user's");
    ASSERT_EQ(std::rename(other.c_str(), replaced.c_str()), 0);
    EXPECT_FALSE(ledger_.ownsGrabbedWav(replaced));
    ledger_.removeGrabbedWav(replaced);
    EXPECT_TRUE(exists(replaced));
    EXPECT_TRUE(ledger_.empty());

    // A name it was never told of is no business of it.
    const std::string foreign = make("foreign.wav");
    EXPECT_FALSE(ledger_.ownsGrabbedWav(foreign));
    ledger_.removeGrabbedWav(foreign);
    EXPECT_TRUE(exists(foreign));
}

TEST_F(RunLedgerTest, PartialFilesGoUnlessKept)
{
    const std::string kept = make("a.mp3.part");
    const std::string dropped = make("b.mp3.part");
    ledger_.addPartial(kept);
    ledger_.addPartial(dropped);
    ledger_.addPartial(""); // an encode that writes its final name directly
    EXPECT_TRUE(ledger_.holdsPartial(kept));
    EXPECT_FALSE(ledger_.holdsPartial(""));

    ledger_.keepPartial(kept);
    EXPECT_FALSE(ledger_.holdsPartial(kept));
    ledger_.removePartial(kept); // no longer the ledger's
    EXPECT_TRUE(exists(kept));

    ledger_.removePartial(dropped);
    EXPECT_FALSE(exists(dropped));
    EXPECT_TRUE(ledger_.empty());
}

TEST_F(RunLedgerTest, AFolderGoesWithWhatIsInIt)
{
    ASSERT_TRUE(QDir(root_.path()).mkpath(QStringLiteral("run/deeper")));
    const std::string folder = root_.filePath(QStringLiteral("run")).toStdString();
    make("run/deeper/left.wav");
    const std::string beside = make("beside.wav");
    ledger_.addFolder(folder);
    EXPECT_TRUE(ledger_.holdsFolder(folder));
    EXPECT_FALSE(ledger_.empty());
    ledger_.removeFolders();
    EXPECT_FALSE(exists(folder));
    EXPECT_TRUE(exists(beside));
    EXPECT_TRUE(ledger_.empty());
    ledger_.addFolder(folder); // already gone: no harm
    ledger_.removeFolders();
    EXPECT_TRUE(ledger_.empty());
}

TEST_F(RunLedgerTest, RemoveAllTakesEverythingListedAndNothingElse)
{
    ASSERT_TRUE(QDir(root_.path()).mkpath(QStringLiteral("folder")));
    const std::string wav = make("t.wav");
    const std::string part = make("t.mp3.part");
    const std::string mine = make("mine.wav");
    const std::string folder = root_.filePath(QStringLiteral("folder")).toStdString();
    ledger_.addGrabbedWav(wav);
    ledger_.addPartial(part);
    ledger_.addFolder(folder);
    ledger_.removeAll();
    EXPECT_FALSE(exists(wav));
    EXPECT_FALSE(exists(part));
    EXPECT_FALSE(exists(folder));
    EXPECT_TRUE(exists(mine));
    EXPECT_TRUE(ledger_.empty());
}

} // namespace
