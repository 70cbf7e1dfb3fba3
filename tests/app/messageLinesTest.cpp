// The message lines tell the whole truth: a long error is elided in the
// middle with the whole text in the tooltip and the accessible description,
// and an error an earlier Refresh left goes once a Refresh succeeds.

#include "appFixture.h"

#include "app/messageLine.h"
#include "names/lookupJobs.h"
#include "core/report.h"
#include "ui/pages/controlId.h"

#include <QAccessible>

namespace {

TEST_F(MainWindowTest, ALongErrorIsElidedInTheMiddleAndWholeInTheTooltipAndDescription)
{
    frame->show();
    auto *line = findControl<MessageLine>(client(), client::kErrorLine);
    const QString path = QStringLiteral("/home/someone/") + QString(200, QLatin1Char('d')) + QStringLiteral("/x.mp3");
    showError(QStringLiteral("Could not write the ID3 tag to ") + path + QStringLiteral(": No space left on device"));
    const QString whole =
        QStringLiteral("1. Could not write the ID3 tag to ") + path + QStringLiteral(": No space left on device");
    EXPECT_EQ(line->text(), whole);
    EXPECT_EQ(line->toolTip(), whole);
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(line);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->text(QAccessible::Description), whole);
    const QString shown = line->shownText();
    EXPECT_LT(line->fontMetrics().horizontalAdvance(shown), line->width() + 1);
    EXPECT_TRUE(shown.startsWith(QStringLiteral("1. Could not"))) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(QStringLiteral("left on device"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QChar(0x2026))) << shown.toStdString();

    QTest::mouseClick(line, Qt::LeftButton);
    EXPECT_EQ(line->text(), QString());
    EXPECT_EQ(line->toolTip(), QStringLiteral("Click to clear"));
}

// The worker's side, as the main thread hears it.
class SilentJobs final : public LookupJobs {
public:
    void requestRefresh(const RefreshRequest &) override {}
    void requestSiteLists(const CddbSettings &) override {}
    void cancel() override {}
};

TEST_F(MainWindowTest, ASuccessfulRefreshClearsTheErrorsOfRefreshOnly)
{
    SilentJobs jobs;
    client()->attachJobs(jobs);
    auto *line = findControl<MessageLine>(client(), client::kErrorLine);
    RefreshResult failed;
    RefreshResult read;
    read.toc = std::make_shared<DiscToc>();
    const auto refresh = [&](const RefreshResult &result, const char *error) {
        emit jobs.busyChanged(true);
        if (error)
            showError(QString::fromUtf8(error));
        emit jobs.refreshFinished(result);
        emit jobs.busyChanged(false);
    };

    refresh(failed, "CD-ROM open failed with return code 2");
    EXPECT_EQ(line->text(), QStringLiteral("1. CD-ROM open failed with return code 2"));
    refresh(read, nullptr);
    EXPECT_EQ(line->text(), QString()) << "the error of the failed Refresh is gone";

    // A site-list job's error, or one of Convert, is not Refresh's to clear.
    emit jobs.busyChanged(true);
    showError(QStringLiteral("Could not connect"));
    emit jobs.busyChanged(false);
    refresh(read, nullptr);
    EXPECT_EQ(line->text(), QStringLiteral("2. Could not connect"));
    showError(QStringLiteral("No valid Encoder chosen."));
    refresh(read, nullptr);
    EXPECT_EQ(line->text(), QStringLiteral("3. No valid Encoder chosen."));

    // With "Use CDDB", a read disc without a record is no success.
    refresh(failed, "No match found");
    RefreshResult unmatched = read;
    unmatched.request.useCddb = true;
    refresh(unmatched, nullptr);
    EXPECT_EQ(line->text(), QStringLiteral("4. No match found"));
    refresh(read, nullptr);
    EXPECT_EQ(line->text(), QString());
}

} // namespace
