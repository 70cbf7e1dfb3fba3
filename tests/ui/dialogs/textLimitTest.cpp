// Entry field text limits count UTF-8 bytes and never split a character,
// however the text gets in: typed, pasted or set by the program.
#include "ui/dialogs/controls.h"
#include "ui/dialogs/dialogUnits.h"
#include "ui/dialogs/dialogs.h"
#include "ui/pages/controlId.h"
#include "ui/pages/pageDialog.h"

#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Whole characters only: no unpaired surrogate survives.
bool wholeCharacters(const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate()) {
            if (i + 1 >= text.size() || !text.at(i + 1).isLowSurrogate())
                return false;
            ++i;
        } else if (c.isLowSurrogate()) {
            return false;
        }
    }
    return true;
}

// Types text as key presses, one character (code point) at a time.
void typeText(QWidget *widget, const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const qsizetype length = text.at(i).isHighSurrogate() ? 2 : 1;
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text.mid(i, length));
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, text.mid(i, length));
        QApplication::sendEvent(widget, &release);
        i += length - 1;
    }
}

class TextLimit : public ::testing::Test {
protected:
    void SetUp() override
    {
        edit.show();
        edit.setFocus();
    }
    void expectWithinLimit(int limit)
    {
        EXPECT_LE(edit.text().toUtf8().size(), limit);
        EXPECT_TRUE(wholeCharacters(edit.text()));
    }
    QLineEdit edit;
};

} // namespace

TEST_F(TextLimit, SetTextIsCutOnAWholeCharacter)
{
    const struct {
        const char *text;
        const char *kept; // with a limit of 5 bytes
    } cases[] = {
        {"abcde", "abcde"},
        {"abcdefg", "abcde"},
        {"aaa\u00e9", "aaa\u00e9"},      // 2-byte e acute just fits
        {"aaaa\u00e9", "aaaa"},          // and is not split
        {"\u20ac\u20ac", "\u20ac"},      // two 3-byte euro signs
        {"a\U0001F600b", "a\U0001F600"}, // a 4-byte emoji, a surrogate pair in Qt
        {"ab\U0001F600", "ab"},
        {"", ""},
    };
    setTextLimit(&edit, 5);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        edit.setText(QString::fromUtf8(c.text));
        EXPECT_EQ(edit.text(), QString::fromUtf8(c.kept));
        expectWithinLimit(5);
    }
}

TEST_F(TextLimit, TypingIntoAFullFieldChangesNothing)
{
    setTextLimit(&edit, 5);
    QTest::keyClicks(&edit, "abc");
    typeText(&edit, QString::fromUtf8("\u20ac")); // 3 more bytes do not fit
    EXPECT_EQ(edit.text(), "abc");
    typeText(&edit, QString::fromUtf8("\u00e9")); // 2 do
    EXPECT_EQ(edit.text(), QString::fromUtf8("abc\u00e9"));
    QTest::keyClicks(&edit, "x");
    EXPECT_EQ(edit.text(), QString::fromUtf8("abc\u00e9"));
    // Typed in the middle, the new character is refused, not the last one.
    edit.setCursorPosition(1);
    QTest::keyClicks(&edit, "Z");
    EXPECT_EQ(edit.text(), QString::fromUtf8("abc\u00e9"));
}

TEST_F(TextLimit, APasteKeepsWhatFits)
{
    setTextLimit(&edit, 8);
    edit.setText("abcd");
    edit.setCursorPosition(1);
    edit.insert(QString::fromUtf8("\u00e4\u00f6\u00fc\u00df")); // 8 bytes, 4 fit
    EXPECT_EQ(edit.text(), QString::fromUtf8("a\u00e4\u00f6bcd"));
    EXPECT_EQ(edit.cursorPosition(), 3);
    expectWithinLimit(8);

    QApplication::clipboard()->setText(QString::fromUtf8("\U0001F600\U0001F600\U0001F600"));
    edit.clear();
    edit.paste();
    EXPECT_EQ(edit.text(), QString::fromUtf8("\U0001F600\U0001F600"));
    expectWithinLimit(8);
}

TEST_F(TextLimit, LimitOfARealField)
{
    // CD category holds 32 bytes: sixteen two-byte umlauts.
    std::unique_ptr<PageDialog> page(createDialog(100));
    auto *category = findControl<QLineEdit>(page.get(), 123);
    ASSERT_NE(category, nullptr);
    category->setText(QString(40, QChar(0x00e4)));
    EXPECT_EQ(category->text(), QString(16, QChar(0x00e4)));
    EXPECT_EQ(category->text().toUtf8().size(), 32);
}

TEST_F(TextLimit, SettingALimitCutsTheTextAlreadyThere)
{
    edit.setText("abcdefgh");
    setTextLimit(&edit, 3);
    EXPECT_EQ(edit.text(), "abc");
    setTextLimit(&edit, 0);
    EXPECT_EQ(textLimit(&edit), 0);
    edit.setText(QString(300, QLatin1Char('x')));
    EXPECT_EQ(edit.text().size(), 300);
}

TEST(DropDownList, ShowsASavedTextThatIsNoItem)
{
    DropDownList box;
    box.addItems({"cdparanoia", "icedax"});
    box.setEntryText("icedax");
    EXPECT_EQ(box.currentIndex(), 1);
    EXPECT_EQ(box.entryText(), "icedax");
    box.setEntryText("gone grabber");
    EXPECT_EQ(box.currentIndex(), -1);
    EXPECT_EQ(box.entryText(), "gone grabber");
    box.setCurrentIndex(0);
    EXPECT_EQ(box.entryText(), "cdparanoia");
    EXPECT_TRUE(box.placeholderText().isEmpty());
}

TEST(DialogUnits, QuarterCharacterWidthAndEighthHeight)
{
    const QFont font = dialogFont();
    const QFontMetricsF metrics(font);
    EXPECT_NEAR(dialogUnitsToPixelsX(400, font), metrics.averageCharWidth() * 100, 1);
    EXPECT_NEAR(dialogUnitsToPixelsY(800, font), metrics.height() * 100, 1);
    EXPECT_EQ(dialogUnitsToPixels(QSize(0, 0), font), QSize(0, 0));
    const QSize button = dialogUnitsToPixels(QSize(34, 20), font);
    EXPECT_EQ(button, QSize(dialogUnitsToPixelsX(34, font), dialogUnitsToPixelsY(20, font)));
    EXPECT_GT(button.width(), 0);
}

TEST(DialogUnits, FontRule)
{
    // The desktop's font, whatever it is: the dialog units measure it.
    const QFont font = dialogFont();
    EXPECT_EQ(font, QFontDatabase::systemFont(QFontDatabase::GeneralFont));
    EXPECT_NE(font.family(), "Helvetica");
}
