// The About page in the desktop's font and the palette's colours: readable
// in a light and a dark theme alike.
#include "core/version.h"
#include "ui/dialogs/dialogUnits.h"
#include "ui/dialogs/dialogs.h"
#include "ui/pages/pageDialog.h"

#include <QLabel>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Builds dialog 600 and reads its labels: one test checks that three known lines take their colour
// from a palette role and their font family from dialogFont(), the other that the word-wrapped
// text names the formats. Labels are found by exact text; the first match wins, and null means no
// label has it. Each test owns its own page, so a palette set in one does not reach the other.
QLabel *labelWithText(QWidget *page, const QString &text)
{
    for (QLabel *label : page->findChildren<QLabel *>())
        if (label->text() == text)
            return label;
    return nullptr;
}

TEST(AboutPage, ColoursComeFromThePaletteAndTheFontFromTheDesktop)
{
    std::unique_ptr<PageDialog> page(createDialog(600));
    ASSERT_NE(page, nullptr);
    struct Row {
        QString text;
        QPalette::ColorRole role;
    };
    const Row rows[] = {{QStringLiteral("QUENDRIL"), QPalette::Link},
                        {QString::fromLatin1(version::kProgram), QPalette::Highlight},
                        {QStringLiteral("© 2026 The QUENDRIL authors"), QPalette::LinkVisited}};
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(30, 30, 30));
    dark.setColor(QPalette::WindowText, QColor(230, 230, 230));
    dark.setColor(QPalette::Link, QColor(120, 170, 255));
    dark.setColor(QPalette::Highlight, QColor(255, 120, 120));
    dark.setColor(QPalette::LinkVisited, QColor(120, 220, 120));
    // Set after the page is built, so a label that fixed its colour at construction fails below.
    page->setPalette(dark);
    for (const Row &row : rows) {
        SCOPED_TRACE(row.text.toStdString());
        QLabel *label = labelWithText(page.get(), row.text);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->foregroundRole(), row.role);
        EXPECT_EQ(label->palette().color(label->foregroundRole()), dark.color(row.role)) << "follows the theme";
        EXPECT_EQ(label->font().family(), dialogFont().family());
    }
    // The loop has already asserted that a label with this text exists, so the result is used
    // directly.
    EXPECT_GT(labelWithText(page.get(), QStringLiteral("QUENDRIL"))->font().pointSizeF(), dialogFont().pointSizeF());
}

// The notice names every format the program makes and the tags they get.
TEST(AboutPage, TheNoticeNamesTheFormats)
{
    std::unique_ptr<PageDialog> page(createDialog(600));
    QString notice;
    // Word wrap picks the notice out from the other labels; wrapped texts are joined with no space
    // between them.
    for (const QLabel *label : page->findChildren<QLabel *>())
        if (label->wordWrap())
            notice += label->text();
    for (const char *word : {"MP3", "FLAC", "Ogg Vorbis", "Opus", "ID3v2.4", "ID3v1", "Vorbis comments"})
        EXPECT_TRUE(notice.contains(QLatin1String(word))) << word << " in " << notice.toStdString();
    EXPECT_FALSE(notice.contains(QLatin1String("into MP3 files with ID3 tags")));
}

} // namespace
