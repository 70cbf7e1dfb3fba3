#include "core/strings.h"

#include <gtest/gtest.h>

namespace {

struct Case {
    const char *input;
    const char *expected;
};

TEST(Strings, TrimAndUnquote)
{
    const Case cases[] = {
        {"  value\t\n", "value"},
        {"\"quoted value\"", "quoted value"},
        {"  \" padded \"  ", " padded "},
        {"\"", ""}, // a lone quote becomes empty
        {"\"\"", ""},
        {"value\r", "value\r"}, // a carriage return is kept
        {"\"open", "\"open"},   // quotes are dropped only in pairs
        {" \t\n ", ""},
        {"", ""},
        {"a", "a"},
    };
    for (const Case &c : cases) {
        std::string text = c.input;
        trimAndUnquote(text);
        EXPECT_EQ(text, c.expected) << "input: [" << c.input << "]";
    }
}

TEST(Strings, StripComment)
{
    const Case cases[] = {
        {"key=value # note", "key=value "},
        {"key=\"a # b\" # note", "key=\"a # b\" "},
        {"# whole line", ""},
        {"\"unclosed # quote", "\"unclosed # quote"},
        {"no comment", "no comment"},
    };
    for (const Case &c : cases) {
        std::string text = c.input;
        stripComment(text);
        EXPECT_EQ(text, c.expected) << "input: [" << c.input << "]";
    }
}

TEST(Strings, TranslateCharactersAppliesSetsInOrder)
{
    std::string text = "a b/c";
    translateCharacters(text, "__", " /");
    EXPECT_EQ(text, "a_b_c");

    // A character produced by an earlier replacement is replaced again.
    std::string chained = "ab";
    translateCharacters(chained, "bc", "ab");
    EXPECT_EQ(chained, "cc");
}

TEST(Strings, CutsNeverSplitACharacter)
{
    EXPECT_EQ(cutUtf8("abc", 5), "abc");
    EXPECT_EQ(cutUtf8("ab\xC3\xA9", 3), "ab");     // é needs two bytes
    EXPECT_EQ(cutUtf8("ab\xE2\x82\xAC", 4), "ab"); // € needs three
    EXPECT_EQ(cutUtf8("ab\xE2\x82\xAC", 5), "ab\xE2\x82\xAC");
}

// For an editor's limit: bytes of UTF-8 counted, a character whole or not at all.
TEST(Strings, TypedTextsAreCutOnAWholeCharacter)
{
    const struct {
        QString text;
        std::size_t maxBytes;
        QString expected;
    } cases[] = {
        {QStringLiteral("abc"), 5, QStringLiteral("abc")},
        {QStringLiteral("abc"), 3, QStringLiteral("abc")},
        {QStringLiteral("abc"), 0, QString()},
        {QStringLiteral("ab\u00e9"), 3, QStringLiteral("ab")}, // é: 2 bytes
        {QStringLiteral("ab\u00e9"), 4, QStringLiteral("ab\u00e9")},
        {QStringLiteral("ab\u20ac"), 4, QStringLiteral("ab")}, // €: 3 bytes
        {QStringLiteral("ab\u20ac"), 5, QStringLiteral("ab\u20ac")},
        {QStringLiteral("a\U0001F3B5"), 4, QStringLiteral("a")}, // 🎵: 4 bytes, a surrogate pair
        {QStringLiteral("a\U0001F3B5b"), 5, QStringLiteral("a\U0001F3B5")},
        {QString(30, QChar(0x6771)), 79, QString(26, QChar(0x6771))}, // 26 x 3 = 78
        {QString(79, QLatin1Char('t')) + QLatin1Char('u'), 79, QString(79, QLatin1Char('t'))},
    };
    for (const auto &c : cases) {
        const QString cut = cutToUtf8Bytes(c.text, c.maxBytes);
        EXPECT_EQ(cut, c.expected) << c.text.toStdString() << " " << c.maxBytes;
        EXPECT_LE(std::size_t(cut.toUtf8().size()), c.maxBytes);
        // The same cut as the one on UTF-8 bytes.
        EXPECT_EQ(cut.toStdString(), cutUtf8(c.text.toStdString(), c.maxBytes));
    }
}

TEST(Strings, EqualsIgnoringAsciiCaseFoldsOnlyAToZ)
{
    const struct {
        const char *a;
        const char *b;
        bool equal;
    } cases[] = {
        {"Win32OS2", "win32os2", true},
        {"TRUE", "true", true},
        {"", "", true},
        {"vio", "vi", false},            // lengths differ
        {"[", "{", false},               // 0x5B and 0x7B are no letters
        {"@", "`", false},               // nor are 0x40 and 0x60
        {"\xC3\x89", "\xC3\xA9", false}, // \u00C9 and \u00E9: only ASCII folds
    };
    for (const auto &c : cases) {
        EXPECT_EQ(equalsIgnoringAsciiCase(c.a, c.b), c.equal) << c.a << " " << c.b;
        EXPECT_EQ(equalsIgnoringAsciiCase(c.b, c.a), c.equal) << c.b << " " << c.a;
    }
}

} // namespace
