// Translatable: the build gathers every text into a catalogue, and a
// catalogue for the user's language, once installed, is what the window shows.

#include "appFixture.h"

#include "app/notebook.h"
#include "app/translations.h"
#include "core/report.h"
#include "ui/pages/controlId.h"

#include <QProcess>
#include <QStandardPaths>
#include <QToolButton>
#include <QTranslator>

namespace {

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(Translations, TheBuildGathersTheTextsIntoACatalogue)
{
    const QByteArray catalogue = readAll(QStringLiteral(QUENDRIL_BINARY_DIR "/translations/quendril.ts"));
    ASSERT_FALSE(catalogue.isEmpty()) << "lupdate (qt6-l10n-tools) made no catalogue";
    for (const char *text : {"<source>A~bout</source>", "<source>Sh~ow tool windows</source>",
                             "<source>&amp;Convert</source>", "<source>Tool definitions: %1</source>",
                             "<source>Stop conversion</source>", "<source>Page 1 of 2  Tab 1 of 4</source>"})
        EXPECT_TRUE(catalogue.contains(text)) << text;
}

class TranslatedWindow : public ::testing::Test {
protected:
    void TearDown() override
    {
        for (QTranslator *translator : QCoreApplication::instance()->findChildren<QTranslator *>()) {
            QCoreApplication::removeTranslator(translator);
            delete translator;
        }
    }
    QTemporaryDir dir;
};

TEST_F(TranslatedWindow, TheCatalogueOfTheUsersLanguageIsShown)
{
    const QString lrelease =
        QStandardPaths::findExecutable(QStringLiteral("lrelease"), {QStringLiteral("/usr/lib/qt6/bin")});
    ASSERT_FALSE(lrelease.isEmpty()) << "lrelease (qt6-l10n-tools) is not installed";
    QFile ts(dir.filePath(QStringLiteral("quendril_de.ts")));
    ASSERT_TRUE(ts.open(QIODevice::WriteOnly));
    ts.write("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!DOCTYPE TS>\n<TS version=\"2.1\" language=\"de\">\n"
             "<context><name>QUENDRIL</name>\n"
             "<message><source>A~bout</source><translation>\xc3\x9c~ber</translation></message>\n</context>\n"
             "<context><name>ClientWindow</name>\n"
             "<message><source>&amp;Convert</source><translation>&amp;Umwandeln</translation></message>\n"
             "</context>\n</TS>\n");
    ts.close();
    ASSERT_EQ(QProcess::execute(lrelease, {QStringLiteral("-silent"), ts.fileName()}), 0);

    EXPECT_FALSE(installTranslations(QLocale(QStringLiteral("fr_FR")), dir.path())) << "no French catalogue";
    ASSERT_TRUE(installTranslations(QLocale(QStringLiteral("de_AT")), dir.path()));
    FrameWindow frame;
    ASSERT_TRUE(frame.client()->create());
    Notebook *notebook = frame.client()->notebook();
    EXPECT_EQ(notebook->tabText(frame.client()->pageId(AboutPage)), QString::fromUtf8("\xc3\x9c&ber"));
    EXPECT_EQ(findControl<QToolButton>(frame.client(), client::kConvert)->text(), QStringLiteral("&Umwandeln"));
    EXPECT_EQ(notebook->tabText(frame.client()->pageId(WavPage)), QStringLiteral("&WAV"))
        << "untranslated stays English";
    report::detachLines();
}

} // namespace
