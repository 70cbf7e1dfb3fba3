/*
 * Drives the CDDB site list update in two ways: through a page in a dialog whose Update button
 * hands the job to a worker thread, and by calling updateServerLists and mergeSiteLists directly.
 * Loopback servers play CDDB servers and record the requests they get, so a test can check both
 * the resulting lists and what was sent for them. In the page tests the fixture fills the list
 * widgets, clicks Update and runs the event loop until the worker's reply has been counted.
 * Reported errors are gathered in the fixture, and its tests expect none.
 */
#include "cddb/serverListUpdate.h"

#include "cddb/cddbSettings.h"
#include "cddb/ui/cddbPage.h"
#include "names/lookupThread.h"
#include "core/cancelToken.h"
#include "core/report.h"
#include "ui/dialogs/dialogs.h"
#include "support/loopbackServer.h"
#include "ui/pages/controlId.h"
#include "ui/pages/pageDialog.h"

#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace {

using namespace cddbpage;

// Describes a server for LoopbackServer as JSON. With the default level of 4, a client that starts
// at protocol 6 is refused at 6 and 5 before it is accepted.
QJsonObject cddbServer(const char *mode, const QStringList &sites, int level = 4)
{
    return QJsonObject{{"mode", mode}, {"sites", QJsonArray::fromStringList(sites)}, {"level", level}};
}

// The Update button of a real CDDB page, served by the real worker.
class ServerListUpdateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        previous = QDir::currentPath();
        // The tests run inside the temporary folder, so files named by a relative path land there.
        QDir::setCurrent(dir.path());
        report::attachLines([](const QString &) {},
                            [this](const QString &text) { errors.append(withoutNumber(text)); });
        worker = std::make_unique<LookupThread>();
        ASSERT_TRUE(worker->start());
        page.reset(createDialog(400));
        ASSERT_NE(page, nullptr);
        new cddb::CddbPage(*page, worker.get());
        page->page()->load();
        // Connected after the page: the page has merged the lists when the
        // count goes up.
        QObject::connect(worker.get(), &LookupThread::siteListsFinished, page.get(), [this] { ++replies; });
    }

    void TearDown() override
    {
        // The worker goes first, while the page it replies to and the error callback still exist.
        // The callback captures this, so it is detached before the fixture dies, and the old
        // folder is current again before dir is deleted.
        worker.reset();
        page.reset();
        report::detachLines();
        QDir::setCurrent(previous);
    }

    QListWidget *list(int id) { return findControl<QListWidget>(page.get(), id); }

    void addServer(int listId, const QString &text, bool selected = true)
    {
        list(listId)->addItem(text);
        list(listId)->item(list(listId)->count() - 1)->setSelected(selected);
    }

    QStringList items(int listId)
    {
        QStringList texts;
        for (int row = 0; row < list(listId)->count(); ++row)
            texts.append(list(listId)->item(row)->text());
        return texts;
    }

    // Presses Update and waits until the page has had the reply.
    void update()
    {
        // Read before the click, so that the wait is for one reply more, whatever earlier updates
        // left in the count. qWaitFor processes events meanwhile, which lets a signal from the
        // worker's thread arrive here.
        const int before = replies;
        findControl<QPushButton>(page.get(), kUpdate)->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return replies == before + 1; }, 20000));
    }

    QTemporaryDir dir;
    QString previous;
    QStringList errors;
    std::unique_ptr<LookupThread> worker;
    std::unique_ptr<PageDialog> page;
    int replies = 0;
};

TEST_F(ServerListUpdateTest, SitesJoinTheirListsWithoutDuplicates)
{
    LoopbackServer server;
    ASSERT_TRUE(server.start(cddbServer("cddbp", {
                                                     "one.example cddbp 8880 - N000.00 W000.00 First",
                                                     "TWO.example cddbp 888 - N000.00 W000.00 Second",
                                                     "one.example cddbp 8880 - N000.00 W000.00 Again",
                                                     "three.example http 80 /~cddb/cddb.cgi N0 W0 Third",
                                                 })));
    addServer(kServers, server.entry());
    addServer(kServers, "two.example:888", false); // the same server, other letter case
    addServer(kHttpServers, "http://elsewhere.example:80/cgi", false);
    findControl<QLineEdit>(page.get(), kEmail)->setText("me@example.org");
    update();

    // TWO.example:888 is already there in lower case and one.example:8880 is delivered twice, so
    // the four sites add one row here and one to the HTTP list, where the entry is a URL with port
    // and path.
    EXPECT_EQ(items(kServers), QStringList({server.entry(), "two.example:888", "one.example:8880"}));
    // A delivered site arrives unselected, so the next update does not ask it until somebody picks
    // it.
    EXPECT_FALSE(list(kServers)->item(2)->isSelected());
    EXPECT_EQ(items(kHttpServers),
              QStringList({"http://elsewhere.example:80/cgi", "http://three.example:80/~cddb/cddb.cgi"}));
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    const QStringList commands = server.requests();
    // Level 6 first, down to the server's 4.
    EXPECT_EQ(commands, QStringList({"proto 6\n", "proto 5\n", "proto 4\n", "cddb hello me example.org QUENDRIL 1.11\n",
                                     "sites\n"}));
}

TEST_F(ServerListUpdateTest, LastServerThatAnswersWins)
{
    LoopbackServer first;
    LoopbackServer second;
    ASSERT_TRUE(first.start(cddbServer("cddbp", {"first.example cddbp 8880 - N0 W0 First"})));
    ASSERT_TRUE(second.start(
        cddbServer("cddbp", {"second.example cddbp 8880 - N0 W0 Second", "other.example ftp 21 /pub N0 W0 Not a server",
                             "third.example cddbp 8880 - N0 W0 After the end"})));
    addServer(kServers, first.entry());
    addServer(kServers, "not-selected.invalid:8880", false);
    addServer(kServers, second.entry());
    update();

    // A site of another protocol is passed over; the list goes on.
    EXPECT_EQ(items(kServers), QStringList({first.entry(), "not-selected.invalid:8880", second.entry(),
                                            "second.example:8880", "third.example:8880"}));
    // The first server was asked too, yet first.example is missing from the list above: the second
    // delivery replaced the first instead of joining it.
    EXPECT_FALSE(first.requests().isEmpty());
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

TEST_F(ServerListUpdateTest, HttpServersThroughTheProxy)
{
    LoopbackServer proxy;
    ASSERT_TRUE(proxy.start(
        cddbServer("cddb", {"a.example cddbp 8880 - N0 W0 A", "b.example http 80 /~cddb/cddb.cgi N0 W0 B"})));
    findControl<QCheckBox>(page.get(), kUseHttp)->setChecked(true);
    findControl<QLineEdit>(page.get(), kProxy)->setText(QString::fromLatin1(proxy.url("/")));
    // Names under .invalid do not resolve, so the requests can reach the loopback server only by
    // way of the proxy setting.
    addServer(kHttpServers, "http://cddb.invalid:80/~cddb/cddb.cgi");
    update();

    EXPECT_EQ(items(kServers), QStringList({"a.example:8880"}));
    EXPECT_EQ(items(kHttpServers),
              QStringList({"http://cddb.invalid:80/~cddb/cddb.cgi", "http://b.example:80/~cddb/cddb.cgi"}));
    // No "proto" request: the level goes with the command, from 6 down to
    // the server's 4 as it refuses them.
    const QString sites = "GET http://cddb.invalid:80/~cddb/cddb.cgi?cmd=sites&hello=anonymous+localhost+QUENDRIL+1.11";
    EXPECT_EQ(proxy.requests().size(), 3);
    EXPECT_EQ(proxy.requestLine(0), sites + "&proto=6 HTTP/1.1");
    EXPECT_EQ(proxy.requestLine(1), sites + "&proto=5 HTTP/1.1");
    EXPECT_EQ(proxy.requestLine(2), sites + "&proto=4 HTTP/1.1");
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

TEST_F(ServerListUpdateTest, NoServerChosenContactsNobody)
{
    LoopbackServer server;
    ASSERT_TRUE(server.start(cddbServer("cddbp", {"x.example cddbp 8880 - N0 W0 X"})));
    // The one row is unselected, so there is nobody to ask; update() still waits for a reply, so
    // the worker has to answer such a job as well.
    addServer(kServers, server.entry(), false);
    update();
    EXPECT_EQ(items(kServers), QStringList({server.entry()}));
    EXPECT_TRUE(server.requests().isEmpty());

    // A server without a site list adds nothing either.
    LoopbackServer without;
    QJsonObject scenario = cddbServer("cddbp", {});
    // cddbServer puts an empty array under "sites"; taking the key out describes a server that has
    // no list at all.
    scenario.remove("sites");
    ASSERT_TRUE(without.start(scenario));
    addServer(kServers, without.entry());
    update();
    EXPECT_EQ(items(kServers), QStringList({server.entry(), without.entry()}));
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

TEST_F(ServerListUpdateTest, CancelEndsTheJobSilently)
{
    LoopbackServer slow;
    ASSERT_TRUE(slow.startScript({"HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n"}, 30));
    findControl<QCheckBox>(page.get(), kUseHttp)->setChecked(true);
    findControl<QCheckBox>(page.get(), kTryAll)->setChecked(true);
    addServer(kHttpServers, QString::fromLatin1(slow.url("/cgi")));
    addServer(kHttpServers, "http://never.invalid:80/cgi");

    const int before = replies;
    findControl<QPushButton>(page.get(), kUpdate)->click();
    // Cancelling only once the request has arrived makes sure that the job is under way, not still
    // waiting to start.
    ASSERT_TRUE(QTest::qWaitFor([&] { return slow.requests().size() == 1; }, 10000));
    worker->cancel();
    // A cancelled job still sends its reply, with the lists unchanged and no error.
    ASSERT_TRUE(QTest::qWaitFor([&] { return replies == before + 1; }, 10000));
    EXPECT_EQ(items(kHttpServers).size(), 2);
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

// The update as a function of the settings, on this thread.
TEST(ServerListUpdate, TheLastServerThatDeliversGivesTheListsAndTheSlotIsEmptyAfterwards)
{
    LoopbackServer first;
    LoopbackServer second;
    LoopbackServer none;
    ASSERT_TRUE(first.start(cddbServer("cddbp", {"first.example cddbp 8880 - N0 W0 First"})));
    ASSERT_TRUE(second.start(
        cddbServer("cddbp", {"second.example cddbp 8880 - N0 W0 Second", "h.example http 80 /cgi N0 W0 H"})));
    QJsonObject scenario = cddbServer("cddbp", {});
    scenario.remove("sites");
    ASSERT_TRUE(none.start(scenario));
    CddbSettings settings;
    // Asked in this order: first delivers, second replaces its lists, and none has nothing to give
    // and so leaves those of second in place.
    settings.servers = {{first.entry().toStdString(), true},
                        {second.entry().toStdString(), true},
                        {none.entry().toStdString(), true},
                        {"unasked.invalid:8880", false}};
    CancelToken token;
    const SiteListResult result = updateServerLists(settings, token);
    ASSERT_TRUE(result.lists.has_value());
    EXPECT_EQ(result.lists->cddbp, std::vector<std::string>{"second.example:8880"});
    EXPECT_EQ(result.lists->http, std::vector<std::string>{"http://h.example:80/cgi"});
    EXPECT_FALSE(none.requests().isEmpty()); // asked after the delivery
    EXPECT_TRUE(token.empty());

    settings.servers = {{none.entry().toStdString(), true}};
    // Without a delivery the optional has no value, so a caller can tell this from a delivery of
    // empty lists.
    EXPECT_FALSE(updateServerLists(settings, token).lists.has_value());
}

TEST(ServerListUpdate, MergeAppendsWhatTheListsDoNotHoldIgnoringCase)
{
    const struct {
        const char *how;
        QStringList servers;
        std::vector<std::string> delivered;
        QStringList merged;
    } cases[] = {
        {"new at the end", {"a:1"}, {"b:2", "c:3"}, {"a:1", "b:2", "c:3"}},
        {"other letter case", {"One.example:8880"}, {"one.EXAMPLE:8880"}, {"One.example:8880"}},
        {"twice in the delivery", {}, {"x:1", "X:1", "x:1"}, {"x:1"}},
        {"nothing delivered", {"a:1"}, {}, {"a:1"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.how);
        const MergedServerLists merged =
            mergeSiteLists(c.servers, {"http://h/cgi"}, SiteLists{c.delivered, {"HTTP://H/CGI", "http://i/cgi"}});
        EXPECT_EQ(merged.servers, c.merged);
        EXPECT_EQ(merged.httpServers, QStringList({"http://h/cgi", "http://i/cgi"}));
    }
}

} // namespace
