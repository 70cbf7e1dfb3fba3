#include "cddb/ui/cddbPage.h"

#include "names/lookupJobs.h"
#include "cddb/serverListUpdate.h"
#include "core/profile.h"
#include "ui/pages/controlId.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <algorithm>
#include <vector>

namespace {

using namespace cddbpage;

constexpr const char *kApplication = "CDDB";
constexpr std::size_t kTextCapacity = 512; // texts are read with at most 511 characters

// An entry of only blanks names no server any more than an empty one.
void addServer(QListWidget *list, const QLineEdit *entry)
{
    if (list && entry && !entry->text().trimmed().isEmpty())
        list->addItem(entry->text());
}

void deleteSelected(QListWidget *list)
{
    if (!list)
        return;
    for (int row = list->count() - 1; row >= 0; --row)
        if (list->item(row)->isSelected())
            delete list->takeItem(row);
}

void loadList(const Profile &profile, PageDialog &page, int listId, const char *textsKey, const char *selectionKey)
{
    auto *list = findControl<QListWidget>(&page, listId);
    if (!list)
        return;
    const QStringList items = profile.readList(kApplication, textsKey);
    const std::vector<int> selected = profile.readRows(kApplication, selectionKey);
    for (int i = 0; i < items.size(); ++i) {
        list->addItem(items[i]);
        list->item(list->count() - 1)->setSelected(std::binary_search(selected.begin(), selected.end(), i));
    }
}

// An emptied list deletes its two keys, so servers the user removed do not
// come back at the next start.
void saveList(Profile &profile, PageDialog &page, int listId, const char *textsKey, const char *selectionKey)
{
    auto *list = findControl<QListWidget>(&page, listId);
    if (!list)
        return;
    QStringList texts;
    std::vector<int> selected;
    for (int row = 0; row < list->count(); ++row) {
        texts.push_back(list->item(row)->text());
        if (list->item(row)->isSelected())
            selected.push_back(row);
    }
    profile.writeList(kApplication, textsKey, texts);
    profile.writeRows(kApplication, selectionKey, selected); // no selection deletes the key
}

void loadText(const Profile &profile, PageDialog &page, const char *key, int id)
{
    const QString text = profile.readText(kApplication, key, kTextCapacity - 1);
    if (auto *edit = findControl<QLineEdit>(&page, id); edit && !text.isEmpty())
        edit->setText(text);
}

void saveText(Profile &profile, PageDialog &page, const char *key, int id)
{
    if (auto *edit = findControl<QLineEdit>(&page, id))
        profile.writeText(kApplication, key, edit->text());
}

void loadFlag(const Profile &profile, PageDialog &page, const char *key, int id)
{
    if (auto *box = findControl<QCheckBox>(&page, id))
        box->setChecked(profile.readBool(kApplication, key, box->isChecked()));
}

void saveFlag(Profile &profile, PageDialog &page, const char *key, int id)
{
    if (auto *box = findControl<QCheckBox>(&page, id))
        profile.writeBool(kApplication, key, box->isChecked());
}

std::vector<cddb::ServerListEntry> serverEntries(const PageDialog &page, int listId)
{
    std::vector<cddb::ServerListEntry> entries;
    if (const auto *list = findControl<QListWidget>(&page, listId))
        for (int row = 0; row < list->count(); ++row)
            entries.push_back({list->item(row)->text().toStdString(), list->item(row)->isSelected()});
    return entries;
}

QStringList itemTexts(const QListWidget &list)
{
    QStringList texts;
    for (int row = 0; row < list.count(); ++row)
        texts.push_back(list.item(row)->text());
    return texts;
}

// The sites a server delivered join the lists, not selected.
void applySiteLists(PageDialog &page, const SiteListResult &result)
{
    auto *servers = findControl<QListWidget>(&page, kServers);
    auto *httpServers = findControl<QListWidget>(&page, kHttpServers);
    if (!result.lists || !servers || !httpServers)
        return;
    const MergedServerLists merged = mergeSiteLists(itemTexts(*servers), itemTexts(*httpServers), *result.lists);
    for (auto [list, texts] : {std::pair{servers, &merged.servers}, std::pair{httpServers, &merged.httpServers}})
        for (qsizetype row = list->count(); row < texts->size(); ++row)
            list->addItem(texts->at(row));
}

// The page's settings.
void loadProfile(PageDialog &page)
{
    const Profile profile;
    if (!profile)
        return;
    loadList(profile, page, kServers, "Servers", "Selected servers");
    loadList(profile, page, kHttpServers, "HTTP servers", "Selected HTTP servers");
    loadText(profile, page, "Format", kFormat);
    loadText(profile, page, "Fallback format", kFallbackFormat);
    loadText(profile, page, "Proxy", kProxy);
    loadText(profile, page, "E-Mail", kEmail);
    loadFlag(profile, page, "Use HTTP", kUseHttp);
    loadFlag(profile, page, "Try All", kTryAll);
    loadFlag(profile, page, "Use MusicBrainz", kUseMusicBrainz);
    loadText(profile, page, "MusicBrainz server", kMusicBrainzServer);
}

void saveProfile(PageDialog &page)
{
    Profile profile;
    if (!profile)
        return;
    saveList(profile, page, kServers, "Servers", "Selected servers");
    saveList(profile, page, kHttpServers, "HTTP servers", "Selected HTTP servers");
    saveText(profile, page, "Proxy", kProxy);
    saveText(profile, page, "Format", kFormat);
    saveText(profile, page, "Fallback format", kFallbackFormat);
    saveText(profile, page, "E-Mail", kEmail);
    saveFlag(profile, page, "Use HTTP", kUseHttp);
    saveFlag(profile, page, "Try All", kTryAll);
    saveFlag(profile, page, "Use MusicBrainz", kUseMusicBrainz);
    saveText(profile, page, "MusicBrainz server", kMusicBrainzServer);
}

} // namespace

CddbSettings cddbSettingsOf(const PageDialog &page)
{
    const auto checked = [&page](int id) {
        const auto *box = findControl<QCheckBox>(&page, id);
        return box && box->isChecked();
    };
    const auto text = [&page](int id, const char *standard = "") {
        const auto *edit = findControl<QLineEdit>(&page, id);
        return edit ? edit->text().toStdString() : std::string(standard);
    };
    CddbSettings settings;
    settings.servers = serverEntries(page, kServers);
    settings.httpServers = serverEntries(page, kHttpServers);
    settings.useHttp = checked(kUseHttp);
    settings.tryAll = checked(kTryAll);
    settings.proxy = text(kProxy);
    settings.email = text(kEmail);
    settings.format = text(kFormat, kDefaultFormat);
    settings.fallbackFormat = text(kFallbackFormat, kDefaultFallbackFormat);
    settings.useMusicBrainz = checked(kUseMusicBrainz);
    settings.musicBrainzServer = text(kMusicBrainzServer, kDefaultMusicBrainzServer);
    // An emptied server field asks the default server.
    if (settings.musicBrainzServer.empty())
        settings.musicBrainzServer = kDefaultMusicBrainzServer;
    return settings;
}

namespace cddb {

CddbPage::CddbPage(PageDialog &dialog, LookupJobs *jobs)
    : Page(dialog), jobs_(jobs), servers_(findControl<QListWidget>(&dialog, kServers)),
      httpServers_(findControl<QListWidget>(&dialog, kHttpServers)),
      newServer_(findControl<QLineEdit>(&dialog, kNewServer))
{
    connectButton(kAddServer, &CddbPage::addServer);
    connectButton(kAddHttpServer, &CddbPage::addHttpServer);
    connectButton(kDeleteServer, &CddbPage::deleteServers);
    connectButton(kDeleteHttpServer, &CddbPage::deleteHttpServers);
    connectButton(kUpdate, &CddbPage::update);
    if (jobs_) {
        connect(jobs_, &LookupJobs::siteListsFinished, this,
                [this](const SiteListResult &result) { applySiteLists(this->dialog(), result); });
        // One job at a time: Update waits while one runs.
        connect(jobs_, &LookupJobs::busyChanged, this, [this](bool busy) {
            if (auto *button = findControl<QPushButton>(&this->dialog(), kUpdate))
                button->setEnabled(!busy);
        });
    }
}

CddbPage::~CddbPage() = default;

void CddbPage::load()
{
    PageDialog &page = dialog();
    if (auto *format = findControl<QLineEdit>(&page, kFormat))
        format->setText(QString::fromLatin1(kDefaultFormat));
    if (auto *fallback = findControl<QLineEdit>(&page, kFallbackFormat))
        fallback->setText(QString::fromLatin1(kDefaultFallbackFormat));
    if (auto *server = findControl<QLineEdit>(&page, kMusicBrainzServer))
        server->setText(QString::fromLatin1(kDefaultMusicBrainzServer));
    loadProfile(page);
}

void CddbPage::save()
{
    saveProfile(dialog());
}

void CddbPage::addServer()
{
    ::addServer(servers_, newServer_);
}

void CddbPage::addHttpServer()
{
    ::addServer(httpServers_, newServer_);
}

void CddbPage::deleteServers()
{
    deleteSelected(servers_);
}

void CddbPage::deleteHttpServers()
{
    deleteSelected(httpServers_);
}

void CddbPage::update()
{
    if (jobs_)
        jobs_->requestSiteLists(cddbSettingsOf(dialog()));
}

} // namespace cddb
