// The byte limit of the program's editors: worked examples of what a typed
// or pasted text keeps, counted in UTF-8 bytes by hand.
#include "core/utf8Limit.h"

#include <gtest/gtest.h>

namespace {

TEST(Utf8Limit, BytesAreCountedPerCharacter)
{
    const struct {
        QString text;
        int bytes;
    } cases[] = {
        {QStringLiteral(""), 0},
        {QStringLiteral("abc"), 3},
        {QStringLiteral("\u00e9"), 2},     // e acute
        {QStringLiteral("\u20ac"), 3},     // euro sign
        {QStringLiteral("\U0001F600"), 4}, // a surrogate pair in Qt
        {QString(QChar(0xD800)), 3},       // unpaired: written as U+FFFD
        {QStringLiteral("a\u00e9\u20ac\U0001F600"), 10},
    };
    for (const auto &c : cases)
        EXPECT_EQ(utf8Bytes(c.text), c.bytes) << c.text.toStdString();
}

TEST(Utf8Limit, WhatDoesNotFitIsCutBeforeTheCursorOnAWholeCharacter)
{
    const struct {
        QString text;
        int pos;
        int limit;
        QString kept;
        int keptPos;
    } cases[] = {
        {QStringLiteral("abcde"), 5, 5, QStringLiteral("abcde"), 5},
        // Typing "X" into a full field in the middle takes nothing.
        {QStringLiteral("abXcde"), 3, 5, QStringLiteral("abcde"), 2},
        // A paste of "XYZ" after "ab" keeps what fits of it.
        {QStringLiteral("abXYZcd"), 5, 5, QStringLiteral("abXcd"), 3},
        // The 2-byte e acute does not fit in the one byte left: not split.
        {QStringLiteral("abcd\u00e9"), 5, 5, QStringLiteral("abcd"), 4},
        {QStringLiteral("a\U0001F600b"), 3, 5, QStringLiteral("ab"), 1},
        {QStringLiteral("\u20ac\u20ac"), 2, 5, QStringLiteral("\u20ac"), 1},
        // Nothing before the cursor to take back: the end goes.
        {QStringLiteral("abcdefg"), 0, 5, QStringLiteral("abcde"), 0},
        // Half a surrogate pair is no character.
        {QStringLiteral("ab") + QChar(0xD83D), 3, 5, QStringLiteral("ab"), 2},
        // No limit.
        {QStringLiteral("abcdefg"), 7, 0, QStringLiteral("abcdefg"), 7},
        // A cursor outside the text is brought inside.
        {QStringLiteral("abc"), 9, 5, QStringLiteral("abc"), 3},
    };
    for (const auto &c : cases) {
        QString text = c.text;
        int pos = c.pos;
        holdToUtf8Limit(text, pos, c.limit);
        EXPECT_EQ(text, c.kept) << c.text.toStdString() << " at " << c.pos;
        EXPECT_EQ(pos, c.keptPos) << c.text.toStdString() << " at " << c.pos;
    }
}

TEST(Utf8Limit, SeventyNineByteFieldKeepsSeventyNineBytesOfWholeCharacters)
{
    // 40 two-byte characters pasted into the 79-byte fields of the lists
    // keep 39 of them (78 bytes): the fortieth would need 80.
    QString text(40, QChar(0x00e9));
    int pos = int(text.size());
    holdToUtf8Limit(text, pos, 79);
    EXPECT_EQ(text, QString(39, QChar(0x00e9)));
    EXPECT_EQ(pos, 39);
}

} // namespace
