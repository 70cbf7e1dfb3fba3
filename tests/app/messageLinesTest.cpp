// The message lines tell the whole truth: a long error wraps onto further
// lines of the error line, whole, and is the tooltip and the accessible
// description too,
// and each job (a Refresh, a server list update) begins with an empty error
// line.

#include "appFixture.h"
#include "app/windowRunFixture.h"

#include "app/messageLine.h"
#include "names/lookupJobs.h"
#include "core/report.h"
#include "ui/pages/controlId.h"

#include <QAccessible>

namespace {

TEST_F(MainWindowTest, ALongErrorWrapsWholeAndIsTheTooltipAndDescription)
{
    frame->resize(640, 480);
    frame->show();
    auto *line = findControl<MessageLine>(client(), client::kErrorLine);
    // A path of one long word wraps inside the word.
    const QString path = QStringLiteral("/home/someone/") + QString(200, QLatin1Char('d')) + QStringLiteral("/x.mp3");
    showError(QStringLiteral("Could not write the ID3 tag to ") + path + QStringLiteral(": No space left on device"));
    QApplication::processEvents();
    const QString whole =
        QStringLiteral("1. Could not write the ID3 tag to ") + path + QStringLiteral(": No space left on device");
    EXPECT_EQ(line->text(), whole);
    EXPECT_EQ(line->toolTip(), whole);
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(line);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->text(QAccessible::Description), whole);
    const QStringList shown = line->shownLines();
    EXPECT_GE(shown.size(), 2);
    EXPECT_EQ(shown.join(QString()), whole) << "every character is shown";
    for (const QString &row : shown)
        EXPECT_LE(line->fontMetrics().horizontalAdvance(row.trimmed()), line->contentsRect().width()) << row.toStdString();
    EXPECT_GE(line->height(), int(shown.size()) * line->fontMetrics().lineSpacing()) << "every line has its room";
    EXPECT_LE(line->geometry().bottom(), client()->height() - 1);

    QTest::mouseClick(line, Qt::LeftButton);
    EXPECT_EQ(line->text(), QString());
    EXPECT_EQ(line->toolTip(), QStringLiteral("Click to clear"));
}

TEST_F(MainWindowTest, TheStatusLineElidesInTheMiddle)
{
    frame->resize(640, 480);
    frame->show();
    auto *line = findControl<MessageLine>(client(), client::kStatusLine);
    const QString text = QStringLiteral("Encoding ") + QString(300, QLatin1Char('s')) + QStringLiteral(" track 3");
    showStatus(text);
    QApplication::processEvents();
    EXPECT_EQ(line->toolTip(), text);
    const QString shown = line->shownText();
    EXPECT_LE(line->fontMetrics().horizontalAdvance(shown), line->contentsRect().width());
    EXPECT_TRUE(shown.startsWith(QStringLiteral("Encoding"))) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(QStringLiteral("track 3"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QChar(0x2026))) << shown.toStdString();
}

// The worker's side, as the main thread hears it.
class SilentJobs final : public LookupJobs {
public:
    void requestRefresh(const RefreshRequest &) override {}
    void requestSiteLists(const CddbSettings &) override {}
    void cancel() override {}
};

TEST_F(MainWindowTest, EachJobBeginsWithAnEmptyErrorLine)
{
    SilentJobs jobs;
    client()->attachJobs(jobs);
    auto *line = findControl<MessageLine>(client(), client::kErrorLine);
    const auto job = [&](const char *error) {
        emit jobs.busyChanged(true);
        if (error)
            showError(QString::fromUtf8(error));
        emit jobs.busyChanged(false);
    };

    job("CD-ROM open failed with return code 2");
    EXPECT_EQ(line->text(), QStringLiteral("1. CD-ROM open failed with return code 2"));
    job(nullptr);
    EXPECT_EQ(line->text(), QString()) << "the error of the job before is gone";

    // An error between jobs stays until the next job begins; the numbering
    // goes on.
    showError(QStringLiteral("No valid Encoder chosen."));
    EXPECT_EQ(line->text(), QStringLiteral("2. No valid Encoder chosen."));
    job("No match found");
    EXPECT_EQ(line->text(), QStringLiteral("3. No match found"));
    // Two errors of one job: the last stays.
    emit jobs.busyChanged(true);
    showError(QStringLiteral("CDDB Error: a.example did not answer within 30 seconds."));
    showError(QStringLiteral("No match found"));
    emit jobs.busyChanged(false);
    EXPECT_EQ(line->text(), QStringLiteral("5. No match found"));
}

// A good run after a failed one: the failed run's error does not stand
// beside "Conversion finished.".
class RunErrorLine : public runtest::WindowRunFixture {};

TEST_F(RunErrorLine, AGoodRunAfterAFailedOneLeavesTheErrorLineEmpty)
{
    windowLines_ = true;
    startProgram();
    auto *errorLine = findControl<MessageLine>(client_.get(), client::kErrorLine);
    auto *statusLine = findControl<MessageLine>(client_.get(), client::kStatusLine);
    addWavFile(QStringLiteral("take.wav"));
    qputenv("FAKE_ENCODE_FAIL_MATCH", "take");
    convert();
    QApplication::processEvents();
    EXPECT_FALSE(errorLine->text().isEmpty()) << "the failed encoder is told";
    const QString failed = errorLine->text();

    qunsetenv("FAKE_ENCODE_FAIL_MATCH");
    convert();
    QApplication::processEvents();
    EXPECT_TRUE(QFile::exists(QDir(mp3Dir()).filePath(QStringLiteral("take.mp3"))));
    EXPECT_EQ(statusLine->text(), QStringLiteral("Conversion finished."));
    EXPECT_EQ(errorLine->text(), QString()) << "still shown: " << failed.toStdString();
}

} // namespace
