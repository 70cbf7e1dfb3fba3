// The list's settings record: the named keys of the profile, and the
// 92-byte record earlier versions stored.

#include "ui/lists/containerInfo.h"

#include "core/profile.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

namespace {

// The record as earlier versions stored it: little-endian words, 0 the size,
// 8 the last left column + 1, 20 the view attributes, 88 the split bar.
QByteArray legacyRecord(std::uint32_t attributes, std::uint32_t lastLeftPlusOne, std::uint32_t splitBar)
{
    QByteArray bytes(92, '\0');
    qToLittleEndian<std::uint32_t>(92, bytes.data());
    qToLittleEndian(lastLeftPlusOne, bytes.data() + 8);
    qToLittleEndian(attributes, bytes.data() + 20);
    qToLittleEndian(splitBar, bytes.data() + 88);
    return bytes;
}

TEST(ContainerInfoTest, NinetyTwoByteRecordOfEarlierVersionsIsReadAndOtherSizesAreRejected)
{
    const QByteArray bytes = legacyRecord(CV_NAME | CV_FLOW | CV_MINI | CA_DETAILSVIEWTITLES, 2, 100);
    const auto info = ContainerInfo::fromBytes(bytes);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->attributes, CV_NAME | CV_FLOW | CV_MINI | CA_DETAILSVIEWTITLES);
    EXPECT_EQ(info->lastLeftField, 1);
    EXPECT_EQ(info->splitBar, 100);

    for (int size : {0, 4, 91, 93, 184}) {
        QByteArray wrong = bytes;
        wrong.resize(size, '\0');
        EXPECT_FALSE(ContainerInfo::fromBytes(wrong)) << size;
    }
    // A zeroed record is no split, no attributes; damaged numbers are no split.
    const auto zero = ContainerInfo::fromBytes(QByteArray(92, '\0'));
    ASSERT_TRUE(zero);
    EXPECT_EQ(zero->attributes, 0u);
    EXPECT_EQ(zero->lastLeftField, -1);
    const auto damaged = ContainerInfo::fromBytes(legacyRecord(CV_ICON, 0x10000, 0x80000000));
    ASSERT_TRUE(damaged);
    EXPECT_EQ(damaged->lastLeftField, -1);
    EXPECT_EQ(damaged->splitBar, 0);
}

// Every view the menus can choose is stored by name and comes back whole.
TEST(ContainerInfoTest, NamedKeysKeepEveryViewTheMenusChoose)
{
    const struct {
        std::uint32_t attributes;
        const char *lines; // the keys as the file shows them, in its order
    } rows[] = {
        {CV_ICON, "ContainerInfo\\DetailsTitles=false\nContainerInfo\\Flowed=false\nContainerInfo\\LastLeftField=1\n"
                  "ContainerInfo\\MiniIcons=false\nContainerInfo\\SplitBar=120\nContainerInfo\\View=icon\n"},
        {CV_NAME | CV_FLOW | CV_MINI, "ContainerInfo\\Flowed=true\n"},
        {CV_DETAIL | CA_DETAILSVIEWTITLES, "ContainerInfo\\View=details\n"},
        {CV_DETAIL | CA_DETAILSVIEWTITLES | CV_MINI | CV_FLOW, "ContainerInfo\\DetailsTitles=true\n"},
        {CV_ICON | CV_FLOW | CA_DETAILSVIEWTITLES, "ContainerInfo\\View=icon\n"},
        {CV_NAME | CV_FLOW | CV_MINI | CA_DETAILSVIEWTITLES, "ContainerInfo\\View=name\n"},
    };
    for (const auto &row : rows) {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("QUENDRIL.INI"));
        ContainerInfo info;
        info.attributes = row.attributes;
        info.lastLeftField = 1;
        info.splitBar = 120;
        {
            Profile profile(file);
            writeContainerInfo(profile, "CD", info);
        }
        QFile in(file);
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        const QByteArray text = in.readAll();
        EXPECT_TRUE(text.contains(row.lines)) << text.constData();
        EXPECT_FALSE(text.contains("@")) << text.constData();
        ContainerInfo back;
        ASSERT_TRUE(readContainerInfo(Profile(file), "CD", back));
        EXPECT_EQ(back, info) << std::hex << row.attributes;
    }
}

// A key that is missing, of another type or out of range keeps the list's
// own value; the record of earlier versions counts only without named keys,
// and the next write drops it.
TEST(ContainerInfoTest, EachKeyIsCheckedAndTheOldRecordGivesWay)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("QUENDRIL.INI"));
    ContainerInfo start;
    start.attributes = CV_DETAIL | CA_DETAILSVIEWTITLES;
    start.lastLeftField = 1;
    start.splitBar = 100;

    ContainerInfo info = start;
    EXPECT_FALSE(readContainerInfo(Profile(file), "WAV", info)) << "nothing stored";
    EXPECT_EQ(info, start);

    {
        QSettings ini(file, QSettings::IniFormat);
        ini.setValue(QStringLiteral("WAV/ContainerInfo"), legacyRecord(CV_NAME | CV_MINI, 3, 180));
    }
    ASSERT_TRUE(readContainerInfo(Profile(file), "WAV", info));
    EXPECT_EQ(info.attributes, CV_NAME | CV_MINI);
    EXPECT_EQ(info.lastLeftField, 2);
    EXPECT_EQ(info.splitBar, 180);

    {
        QSettings ini(file, QSettings::IniFormat);
        ini.setValue(QStringLiteral("WAV/ContainerInfo"), QByteArray(91, '\4'));
    }
    info = start;
    EXPECT_FALSE(readContainerInfo(Profile(file), "WAV", info)) << "a record of another size";
    EXPECT_EQ(info, start);

    {
        QSettings ini(file, QSettings::IniFormat);
        ini.setValue(QStringLiteral("WAV/ContainerInfo"), legacyRecord(CV_NAME | CV_MINI, 3, 180));
        ini.setValue(QStringLiteral("WAV/ContainerInfo/View"), QStringLiteral("sideways"));
        ini.setValue(QStringLiteral("WAV/ContainerInfo/MiniIcons"), QStringLiteral("yes"));
        ini.setValue(QStringLiteral("WAV/ContainerInfo/Flowed"), QStringLiteral("true"));
        ini.setValue(QStringLiteral("WAV/ContainerInfo/SplitBar"), 40000);
        ini.setValue(QStringLiteral("WAV/ContainerInfo/LastLeftField"), QStringLiteral("first"));
    }
    info = start;
    ASSERT_TRUE(readContainerInfo(Profile(file), "WAV", info));
    EXPECT_EQ(info.attributes, start.attributes | CV_FLOW) << "only the valid key counts, the old record not at all";
    EXPECT_EQ(info.splitBar, 100);
    EXPECT_EQ(info.lastLeftField, 1);

    {
        Profile profile(file);
        writeContainerInfo(profile, "WAV", info);
    }
    const Profile profile(file);
    EXPECT_EQ(profile.readLegacyBytes("WAV", "ContainerInfo"), QByteArray());
    EXPECT_FALSE(profile.contains("WAV", "ContainerInfo"));
    EXPECT_EQ(profile.readText("WAV", "ContainerInfo/View", 16), QStringLiteral("details"));
}

} // namespace
