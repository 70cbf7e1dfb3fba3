// Translatable: the build gathers every text into a catalogue, and a
// catalogue for the user's language, once installed, is what the window shows.

#include "appFixture.h"

#include "app/conversionControl.h"
#include "app/notebook.h"
#include "app/translations.h"
#include "cd/trackRecord.h"
#include "cd/trackTableModel.h"
#include "cd/ui/cdPage.h"
#include "cd/ui/trackList.h"
#include "cddb/ui/fuzzyMatch.h"
#include "core/report.h"
#include "support/wavFiles.h"
#include "tools/ui/mp3Page.h"
#include "ui/dialogs/dialogs.h"
#include "ui/lists/modelList.h"
#include "ui/pages/controlId.h"
#include "ui/pages/pageDialog.h"
#include "wav/ui/wavFileDialog.h"
#include "wav/ui/wavPage.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>
#include <QTranslator>
#include <QXmlStreamReader>
#include <map>

namespace {

// Written by the build and not by these tests, which only read it.
const QString kCataloguePath = QStringLiteral(QUENDRIL_BINARY_DIR "/translations/quendril.ts");

// A file that cannot be opened gives the same empty result as an empty one, so callers have to
// check for that.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(Translations, TheBuildGathersTheTextsOfEveryFolderIntoACatalogue)
{
    const QByteArray catalogue = readAll(kCataloguePath);
    ASSERT_FALSE(catalogue.isEmpty()) << "lupdate (qt6-l10n-tools) made no catalogue";
    // One sample of each folder, in the context it is looked up in.
    const std::pair<const char *, const char *> samples[] = {
        {"QUENDRIL", "A~bout"},                                          // resources
        {"QUENDRIL", "Ask the servers for their lists of sites"},        // the CDDB page
        {"ClientWindow", "&amp;Convert"},                                // app
        {"cd::TrackList", "Track #"},                                    // cd/ui
        {"cd::CdPage", "Title"},                                         // cd/ui
        {"wav::WavPage", "%1 was not added: it is not a file."},         // wav/ui
        {"WavFileChooser", "Add WAV Files"},                             // wav/ui
        {"tools::Mp3Page", "Default"},                                   // tools/ui
        {"ConversionControl", "Grabbing %1%"},                           // app
        {"ConversionJob", "Could not rename %1 to %2. errno = %3 (%4)"}, // run
        {"ServerLoop", "CDDB Error: %1 did not answer within %2."},      // cddb
        {"TcpConnection", "Connection refused"},                         // cddb
        {"MusicBrainz", "MusicBrainz Error: %1"},                        // musicbrainz
        {"EncoderCommand", "The command line for %1 is too long."},      // tools
        {"TagWriter", "Could not write the tags to %1: %2"},             // tags
        {"CdDrive", "CD-ROM open failed with return code %1 (%2: %3)"},  // cd
        {"WavInfo", "Unknown"},                                          // wav
    };
    // The search is limited to the block from the context's name to its closing tag: the same text
    // under another context would not be found at run time and must not count here. The samples
    // are written as XML, so "&amp;Convert" stands for "&Convert" in the program.
    for (const auto &[context, source] : samples) {
        const QByteArray name = QByteArray("<name>") + context + "</name>";
        const qsizetype at = catalogue.indexOf(name);
        const qsizetype end = catalogue.indexOf("</context>", at);
        EXPECT_TRUE(at >= 0 && catalogue.mid(at, end - at).contains(QByteArray("<source>") + source + "</source>"))
            << context << ": " << source;
    }
    // tr() called through plain QObject lands in this context, where unrelated texts would share
    // their translations.
    EXPECT_FALSE(catalogue.contains("<name>QObject</name>")) << "every text has a context of its own";
}

// The catalogue with every text translated as "»" and the English text, and
// a few texts as given: whatever the window shows without the mark was never
// looked up in the catalogue.
const QString kMark = QString::fromUtf8("\u00bb");

// Reads the whole catalogue into memory, then writes it anew with translations. The given texts
// are matched by source alone, so one applies in every context that has it. False means that a
// file could not be opened, or that the catalogue is broken XML or has no context.
bool writePseudoTranslation(const QString &to, const std::map<QString, QString> &given)
{
    // The comment is part of the key Qt looks a text up by, so it has to be carried over with the
    // source.
    struct Message {
        QString source;
        QString comment;
    };
    std::vector<std::pair<QString, std::vector<Message>>> contexts;
    QFile in(kCataloguePath);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    QXmlStreamReader reader(&in);
    Message message;
    while (!reader.atEnd()) {
        reader.readNext();
        // A message is complete at its end tag. exchange() leaves an empty one behind, or the
        // comment of this message would stick to a following one that has none.
        if (reader.isEndElement() && reader.name() == u"message" && !contexts.empty())
            contexts.back().second.push_back(std::exchange(message, {}));
        if (!reader.isStartElement())
            continue;
        // A context's name comes before its messages, so the last entry of contexts is the one
        // that the messages read next belong to.
        if (reader.name() == u"name")
            contexts.emplace_back(reader.readElementText(), std::vector<Message>());
        else if (reader.name() == u"source")
            message.source = reader.readElementText();
        else if (reader.name() == u"comment")
            message.comment = reader.readElementText();
    }
    // The loop also ends on malformed XML, so only this check tells a broken catalogue from a
    // finished one.
    if (reader.hasError() || contexts.empty())
        return false;

    QFile out(to);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    QXmlStreamWriter writer(&out);
    writer.writeStartDocument();
    writer.writeDTD(QStringLiteral("<!DOCTYPE TS>"));
    writer.writeStartElement(QStringLiteral("TS"));
    writer.writeAttribute(QStringLiteral("version"), QStringLiteral("2.1"));
    writer.writeAttribute(QStringLiteral("language"), QStringLiteral("de"));
    for (const auto &[name, messages] : contexts) {
        writer.writeStartElement(QStringLiteral("context"));
        writer.writeTextElement(QStringLiteral("name"), name);
        for (const Message &m : messages) {
            writer.writeStartElement(QStringLiteral("message"));
            writer.writeTextElement(QStringLiteral("source"), m.source);
            if (!m.comment.isEmpty())
                writer.writeTextElement(QStringLiteral("comment"), m.comment);
            // Looked up by the plain text, since the reader has already resolved the entities; the
            // writer escapes it again. "&Convert" thus becomes "»&Convert" in the new file.
            const auto special = given.find(m.source);
            writer.writeTextElement(QStringLiteral("translation"),
                                    special != given.end() ? special->second : kMark + m.source);
            writer.writeEndElement();
        }
        writer.writeEndElement();
    }
    writer.writeEndDocument();
    // Leaving the function closes the output file, so it is complete on the disk before lrelease
    // is run on it.
    return true;
}

// What is no text of the program: user data, numbers, times, paths, URLs,
// file name formats, the program's name and the tools of the test's file.
bool programText(const QString &text)
{
    // Anchored at both ends: a text that merely mentions an address among other words is still a
    // text of the program.
    static const QRegularExpression url(QStringLiteral("^[a-z]+://\\S*$"));
    // An empty text has no letters either and ends here, so callers may pass tool tips and titles
    // that were never set.
    if (std::none_of(text.begin(), text.end(), [](QChar c) { return c.isLetter(); }))
        return false;
    // The test on "%" covers the whole text, not just its start, so a format such as "%k %a - %t"
    // is left out wherever its marks stand.
    return !text.startsWith(QLatin1Char('/')) && !text.contains(QLatin1Char('%')) && !url.match(text).hasMatch() &&
           text != QLatin1String("QUENDRIL") && text != QLatin1String("Grab") && text != QLatin1String("Encode") &&
           text != QLatin1String("Lossless");
}

// Every text a user can see or hear on the widget, each named by where it is.
class TextCheck {
public:
    // Misses are collected instead of failing at once, so one run reports all of them.
    void text(const QString &where, const QString &text)
    {
        if (programText(text) && !text.startsWith(kMark))
            missed << where + QStringLiteral(": ") + text;
    }

    // The place is given as class, control id and object name, which is enough to find the widget
    // in a long list of misses. The casts below do not exclude each other: a widget passes through
    // every branch that fits its class, after the texts any widget can have.
    void widget(QWidget *w)
    {
        const QString where = QString::fromLatin1(w->metaObject()->className()) + QLatin1Char(' ') +
                              QString::number(controlId(w)) + QLatin1Char(' ') + w->objectName();
        text(where + QStringLiteral(" tool tip"), w->toolTip());
        text(where + QStringLiteral(" accessible name"), w->accessibleName());
        text(where + QStringLiteral(" accessible description"), w->accessibleDescription());
        text(where + QStringLiteral(" title"), w->windowTitle());
        if (auto *label = qobject_cast<QLabel *>(w))
            text(where, label->text());
        if (auto *button = qobject_cast<QAbstractButton *>(w))
            text(where, button->text());
        if (auto *group = qobject_cast<QGroupBox *>(w))
            text(where, group->title());
        if (auto *edit = qobject_cast<QLineEdit *>(w)) {
            text(where, edit->text());
            text(where + QStringLiteral(" placeholder"), edit->placeholderText());
        }
        if (auto *box = qobject_cast<QComboBox *>(w)) {
            for (int i = 0; i < box->count(); ++i)
                text(where + QStringLiteral(" item"), box->itemText(i));
            text(where + QStringLiteral(" placeholder"), box->placeholderText());
        }
        if (auto *tabs = qobject_cast<QTabBar *>(w))
            for (int i = 0; i < tabs->count(); ++i) {
                text(where + QStringLiteral(" tab"), tabs->tabText(i));
                text(where + QStringLiteral(" tab tool tip"), tabs->tabToolTip(i));
            }
        if (auto *menu = qobject_cast<QMenu *>(w))
            text(where + QStringLiteral(" menu"), menu->title());
        // For a menu these are its entries, so checking a QMenu covers what it offers. An action
        // without a tool tip of its own returns one made from its text, which then carries the
        // mark as well.
        for (QAction *action : w->actions()) {
            text(where + QStringLiteral(" action"), action->text());
            text(where + QStringLiteral(" action tool tip"), action->toolTip());
        }
        if (auto *list = qobject_cast<ModelList *>(w))
            listTexts(where, *list);
    }

    // A list's column headings, and every text of a cell but the name (the
    // file's own; numbers are no texts).
    void listTexts(const QString &where, const ModelList &list)
    {
        const QAbstractItemModel *model = list.model();
        for (int column = 0; column < model->columnCount(); ++column) {
            const QString heading = model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
            text(where + QStringLiteral(" heading"), heading);
            // Skipped only after the heading was checked: the heading of the name column is the
            // program's text, its cells are not.
            if (column == list.nameColumn())
                continue;
            for (int row = 0; row < model->rowCount(); ++row) {
                const QVariant value = model->index(row, column).data();
                // The type is checked before the conversion, because toString() would turn a
                // number into a text too.
                if (value.typeId() == QMetaType::QString)
                    text(where + QStringLiteral(" cell of ") + heading, value.toString());
            }
        }
    }

    // Qt's own parts (the tab bar's scroll buttons) speak Qt's catalogue.
    void everyWidget(QWidget *top)
    {
        // findChildren() returns the descendants but not the widget itself, so the top one is
        // checked separately.
        widget(top);
        for (QWidget *w : top->findChildren<QWidget *>())
            if (!qobject_cast<QTabBar *>(w->parentWidget()))
                widget(w);
    }

    // One line for each untranslated text, gathered over all calls on this object; it must be
    // empty at the end.
    QStringList missed;
};

// A main window that starts with the marked catalogue already installed. Widgets take their texts
// when they are built, so a translator installed later would leave them in English.
class PseudoTranslatedWindow : public MainWindowTest {
protected:
    void SetUp() override
    {
        // With a folder given, findExecutable() looks only there and not in the PATH.
        const QString lrelease =
            QStandardPaths::findExecutable(QStringLiteral("lrelease"), {QStringLiteral("/usr/lib/qt6/bin")});
        ASSERT_FALSE(lrelease.isEmpty()) << "lrelease (qt6-l10n-tools) is not installed";
        ASSERT_TRUE(catalogueDir.isValid());
        // lrelease puts its .qm file beside the source under the same base name, and the "_de" in
        // it is what the German locale is matched with.
        const QString ts = catalogueDir.filePath(QStringLiteral("quendril_de.ts"));
        // A translation may put its placeholders in any order, drop one or
        // bring printf's: the message is still shown, arguments in place.
        ASSERT_TRUE(writePseudoTranslation(
            ts, {{QStringLiteral("%1 was not added: it is not a file."), QStringLiteral("%s %d %n %2 [%1] %%")}}));
        // execute() waits for the program and returns a negative number if it could not start or
        // crashed, so 0 covers every case.
        ASSERT_EQ(QProcess::execute(lrelease, {QStringLiteral("-silent"), ts}), 0);
        ASSERT_TRUE(installTranslations(QLocale(QStringLiteral("de_DE")), catalogueDir.path()));
        MainWindowTest::SetUp();
    }

    // The window goes first, while its translator is still there. The translators are children of
    // the application and would otherwise stay for the tests that follow in this process.
    void TearDown() override
    {
        MainWindowTest::TearDown();
        // findChildren() returns a list of its own, so deleting the translators does not disturb
        // the loop.
        for (QTranslator *translator : QCoreApplication::instance()->findChildren<QTranslator *>()) {
            QCoreApplication::removeTranslator(translator);
            delete translator;
        }
    }

    // Removed with the fixture, after TearDown has deleted the translators that were loaded from
    // it.
    QTemporaryDir catalogueDir;
};

TEST_F(PseudoTranslatedWindow, EveryTextOfEveryPageComesFromTheCatalogue)
{
    frame->show();
    TextCheck check;
    // The lists with records of each kind: the texts of their fields show.
    const QString wav = dir.filePath(QStringLiteral("a.wav"));
    ASSERT_TRUE(wavtest::writePcmWav(wav, 2, 44100));
    ASSERT_TRUE(wavtest::writeText(dir.filePath(QStringLiteral("b.txt")), "no WAV"));
    // One WAV file and one text file, so that the list shows the texts of a good and of a bad
    // entry.
    client()->wavPage()->addPaths({wav, dir.filePath(QStringLiteral("b.txt"))});
    std::vector<cd::TrackTableModel::Row> tracks(2);
    tracks[0].track = makeAudioTrackRecord(1, 3, 25, 1000, 2);
    tracks[1].track = makeDataTrackRecord(2, 1000, 2);
    client()->cdPage()->trackList().model().setRows(std::move(tracks));

    Notebook *notebook = client()->notebook();
    // The status line belongs to the notebook and not to a page, so its text is read while each
    // page in turn is the current one.
    for (std::size_t row = 0; row < kPageCount; ++row) {
        ASSERT_TRUE(notebook->turnToPage(client()->pageId(PageRow(row))));
        QApplication::processEvents();
        check.text(QStringLiteral("status line of page %1").arg(row), notebook->statusLabel()->text());
    }
    check.everyWidget(frame.get());
    // Each list's popup menus, over a record and over the background.
    for (ModelList *list : frame->findChildren<ModelList *>()) {
        // Emitted directly, with row 0 for a record and -1 for the background. The menus are
        // looked for only after both, so they must open without blocking and belong to the list.
        emit list->contextMenuRequested(0, list->mapToGlobal(QPoint(5, 5)));
        emit list->contextMenuRequested(-1, list->mapToGlobal(QPoint(5, 5)));
        const QList<QMenu *> menus = list->findChildren<QMenu *>();
        EXPECT_FALSE(menus.isEmpty()) << "no popup menu";
        for (QMenu *menu : menus) {
            check.widget(menu);
            // A popup left open would go on taking the input meant for the next menu or for the
            // dialogs below.
            menu->close();
        }
    }
    // The dialog of close CDDB matches, and the progress each file shows.
    std::unique_ptr<PageDialog> matches(createDialog(fuzzymatch::kDialogId, frame.get()));
    ASSERT_NE(matches, nullptr);
    check.everyWidget(matches.get());
    using conversion::FileStep;
    // Seven steps with three values each make 21 texts, including a value below zero and zero
    // itself.
    for (FileStep step : {FileStep::Grabbing, FileStep::Waiting, FileStep::Encoding, FileStep::Done, FileStep::Failed,
                          FileStep::Stopped, FileStep::Skipped})
        for (int value : {-1, 0, 42})
            check.text(QStringLiteral("progress %1").arg(int(step)), ConversionControl::stepText(step, value));
    // The system's file dialog for Add..., as the WAV page opens it.
    QString fileDialog;
    // Must be queued before chooseFiles(), which does not return while the dialog is open. The
    // dialog's own event loop runs the lambda, which reads the texts and rejects the dialog;
    // chooseFiles() then returns an empty list.
    QTimer::singleShot(0, frame.get(), [&] {
        if (auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget())) {
            fileDialog = dialog->windowTitle();
            check.text(QStringLiteral("file dialog title"), dialog->windowTitle());
            check.text(QStringLiteral("file dialog button"), dialog->labelText(QFileDialog::Accept));
            for (const QString &filter : dialog->nameFilters())
                check.text(QStringLiteral("file dialog filter"), filter);
            dialog->reject();
        }
    });
    EXPECT_TRUE(makeSystemWavFileChooser()->chooseFiles(frame.get()).isEmpty());
    // Without this check a dialog that never appeared would pass, as none of its texts would have
    // been looked at.
    EXPECT_FALSE(fileDialog.isEmpty()) << "the file dialog did not open";

    EXPECT_TRUE(check.missed.isEmpty()) << "not from the catalogue:\n"
                                        << qPrintable(check.missed.join(QLatin1Char('\n')));

    // "Default" shows translated; the profile and the bitrate keep the word.
    auto *bitrate = findControl<QComboBox>(client()->pageDialog(Mp3Page), mp3page::kBitrateBox);
    // The first entry is the translated word "Default", which must still mean a bitrate of 0: code
    // that compared the shown text would fail in any language but English.
    bitrate->setCurrentIndex(0);
    EXPECT_EQ(bitrate->currentText(), kMark + QStringLiteral("Default"));
    EXPECT_EQ(client()->mp3Page()->bitrateText(), QStringLiteral("Default"));
    EXPECT_EQ(client()->mp3Page()->bitrate(), 0);
}

TEST_F(PseudoTranslatedWindow, AReportComesTranslatedWithItsArgumentsInPlace)
{
    frame->show();
    auto *line = findControl<QLabel>(client(), client::kErrorLine);
    const QString missing = dir.filePath(QStringLiteral("none.wav"));
    client()->wavPage()->addPaths({missing});
    // The number counts the reports, so the order of the two calls matters. The mark stands before
    // the path because it was put before "%1" in the translation.
    EXPECT_EQ(line->text(),
              QStringLiteral("1. ") + kMark + missing + QStringLiteral(" was not added: it does not exist."));
    // A translation with printf's marks, a missing and a doubled argument.
    client()->wavPage()->addPaths({dir.path()});
    // Only "%1" has an argument and is replaced. "%2" stays as it is, and so do "%s", "%n" and
    // "%%", which shows that the text is not passed through printf.
    EXPECT_EQ(line->text(), QStringLiteral("2. %s %d %n %2 [") + dir.path() + QStringLiteral("] %%"));
}

// No main window from the fixture: the test needs a time without any catalogue first, and builds
// its own window after installing one.
class TranslatedWindow : public ::testing::Test {
protected:
    // The window is a local of the test and is already gone here, so only the translators are left
    // to remove.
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
    // Two texts only, so that the others show what happens without a translation. The two escaped
    // bytes are "Ü" in UTF-8; the "~" after them also ends the hexadecimal escape, which a "b"
    // would prolong.
    ts.write("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!DOCTYPE TS>\n<TS version=\"2.1\" language=\"de\">\n"
             "<context><name>QUENDRIL</name>\n"
             "<message><source>A~bout</source><translation>\xc3\x9c~ber</translation></message>\n</context>\n"
             "<context><name>ClientWindow</name>\n"
             "<message><source>&amp;Convert</source><translation>&amp;Umwandeln</translation></message>\n"
             "</context>\n</TS>\n");
    // Closed before lrelease runs, or part of the text could still be in the buffer.
    ts.close();
    ASSERT_EQ(QProcess::execute(lrelease, {QStringLiteral("-silent"), ts.fileName()}), 0);

    // Asked for before the German one, while no translator is installed that could hide a wrong
    // success.
    EXPECT_FALSE(installTranslations(QLocale(QStringLiteral("fr_FR")), dir.path())) << "no French catalogue";
    // There is no file for Austria, so the locale has to fall back from "de_AT" to "de".
    ASSERT_TRUE(installTranslations(QLocale(QStringLiteral("de_AT")), dir.path()));
    FrameWindow frame;
    ASSERT_TRUE(frame.client()->create());
    Notebook *notebook = frame.client()->notebook();
    // The "~" before the shortcut letter in the resource text is shown as Qt's "&", in the
    // translation as well: "Ü~ber" becomes "Ü&ber".
    EXPECT_EQ(notebook->tabText(frame.client()->pageId(AboutPage)), QString::fromUtf8("\xc3\x9c&ber"));
    EXPECT_EQ(findControl<QToolButton>(frame.client(), client::kConvert)->text(), QStringLiteral("&Umwandeln"));
    EXPECT_EQ(notebook->tabText(frame.client()->pageId(WavPage)), QStringLiteral("&WAV"))
        << "untranslated stays English";
    // Done while the frame still exists, as it is destroyed at the end of this block.
    report::detachLines();
}

} // namespace
