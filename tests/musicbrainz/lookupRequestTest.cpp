#include "musicbrainz/lookupRequest.h"

#include <QNetworkProxy>
#include <gtest/gtest.h>

using namespace musicbrainz;
using namespace std::chrono_literals;

namespace {

DiscIdentity calculationPageDisc()
{
    // Goes through discIdentityOf, so the id and the toc in the expected URL below are computed,
    // not copied into the identity.
    return discIdentityOf(1, 6, {150, 15363, 32314, 46592, 63414, 80489}, 95462);
}

TEST(LookupRequest, DiscIdLookupUrl)
{
    const char *const query = "/ws/2/discid/49HHV7Eb8UKF3aQiNmu1GR8vKTY-?toc=1+6+95462+150+15363+32314+46592+"
                              "63414+80489&cdstubs=no&inc=recordings+artist-credits+release-groups+genres&fmt=json";
    struct Row {
        const char *server;
        QString expected; // empty: no URL
    };
    const Row rows[] = {
        {"https://musicbrainz.org", QStringLiteral("https://musicbrainz.org") + query},
        {"  https://musicbrainz.org/ ", QStringLiteral("https://musicbrainz.org") + query},
        {"http://192.168.1.20:5000", QStringLiteral("http://192.168.1.20:5000") + query},
        {"http://mirror.example/mb//", QStringLiteral("http://mirror.example/mb") + query},
        {"HTTPS://MusicBrainz.org", QStringLiteral("HTTPS://MusicBrainz.org") + query},
        {"", {}},
        {"musicbrainz.org", {}},
        {"ftp://musicbrainz.org", {}},
        {"https://", {}},
        {"https://musicbrainz.org/?x=1", {}},
        {"https://music brainz.org", {}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.server);
        const QUrl url = discIdLookupUrl(QString::fromUtf8(row.server), calculationPageDisc());
        if (row.expected.isEmpty()) {
            EXPECT_FALSE(url.isValid()) << url.toString().toStdString();
            continue;
        }
        ASSERT_TRUE(url.isValid());
        // The "+" go out as they are, not as %2B (which would be a plus sign).
        EXPECT_EQ(url.toEncoded().toStdString(), QUrl(row.expected).toEncoded().toStdString());
        EXPECT_TRUE(url.toEncoded().contains("toc=1+6+95462+"));
        EXPECT_TRUE(url.toEncoded().contains("inc=recordings+artist-credits+release-groups+genres&"));
    }
}

TEST(LookupRequest, NoUrlWithoutDiscId)
{
    // The server is a good one, so the empty identity alone is the reason for having no URL.
    EXPECT_FALSE(discIdLookupUrl(QStringLiteral("https://musicbrainz.org"), DiscIdentity{}).isValid());
}

TEST(LookupRequest, RetryDelay)
{
    // The moment against which header dates are measured: 14:00:04 is 4 s ahead, and 13:59:00 has
    // passed and gives 0 s.
    const QDateTime now = QDateTime(QDate(2026, 12, 20), QTime(14, 0), Qt::UTC);
    ASSERT_TRUE(now.isValid());
    struct Row {
        const char *header;
        std::chrono::milliseconds expected;
    };
    // The results stay between 0 s and the limit of 10 s passed below: "-5" rises to 0 s, while
    // 3600 seconds and a date one day ahead both fall to 10 s. An empty or unreadable header gives
    // 1 s.
    const Row rows[] = {
        {"", 1s},
        {"3", 3s},
        {" 0 ", 0s},
        {"-5", 0s},
        {"3600", 10s},
        {"99999999999999999999", 1s}, // not a number it can hold: the default
        {"Sun, 20 Dec 2026 14:00:04 GMT", 4s},
        {"Sun, 20 Dec 2026 13:59:00 GMT", 0s},
        {"Mon, 21 Dec 2026 14:00:00 GMT", 10s},
        {"soon", 1s},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.header);
        EXPECT_EQ(retryDelay(row.header, now, 10s).count(), row.expected.count());
    }
}

TEST(LookupRequest, RequestGateSpacesRequests)
{
    using Clock = RequestGate::Clock;
    RequestGate gate(1000ms);
    const Clock::time_point t0 = Clock::time_point(100s);
    EXPECT_EQ(gate.reserve(t0), t0);              // the first goes at once
    EXPECT_EQ(gate.reserve(t0 + 200ms), t0 + 1s); // the next waits for its second
    EXPECT_EQ(gate.reserve(t0 + 300ms), t0 + 2s); // and one booked behind it after that
    EXPECT_EQ(gate.reserve(t0 + 10s), t0 + 10s);  // after a pause at once again
    EXPECT_EQ(gate.reserve(t0 + 11s), t0 + 11s);  // exactly one second later: at once

    // The interval counts from the end of the request before.
    RequestGate afterEnds(1000ms);
    EXPECT_EQ(afterEnds.reserve(t0), t0);
    afterEnds.finished(t0 + 700ms);
    EXPECT_EQ(afterEnds.reserve(t0 + 800ms), t0 + 1700ms);
    afterEnds.finished(t0 + 1200ms); // an end before the booked start moves nothing
    EXPECT_EQ(afterEnds.reserve(t0 + 1800ms), t0 + 2700ms);

    RequestGate byDefault; // the web service's rule: one a second
    EXPECT_EQ(byDefault.reserve(t0), t0);
    EXPECT_EQ(byDefault.reserve(t0 + 1ms), t0 + 1s);
}

} // namespace
