#include "cddb/ui/cddbPage.h"

#include "cddb/cddbJobs.h"
#include "cddb/serverList.h"
#include "cddb/serverListUpdate.h"
#include "core/profile.h"
#include "ui/pages/controlId.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>

namespace {

using namespace cddbpage;

constexpr const char *kApplication = "CDDB";
constexpr std::size_t kTextCapacity = 512; // texts are read with at most 511 characters

void addServer(QListWidget *list, const QLineEdit *entry)
{
    if (list && entry && !entry->text().isEmpty())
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

void loadList(ProfileHandle profile, PageDialog &page, int listId, const char *textsKey, const char *selectionKey)
{
    auto *list = findControl<QListWidget>(&page, listId);
    const std::size_t size = queryProfileSize(profile, kApplication, textsKey);
    if (!list || size == 0)
        return;
    QByteArray texts(qsizetype(size), '\0');
    if (readProfileItem(profile, kApplication, textsKey, texts.data(), size, false) != size)
        return;
    QByteArray bitmap;
    if (const std::size_t bits = queryProfileSize(profile, kApplication, selectionKey); bits > 0) {
        bitmap.resize(qsizetype(bits));
        if (readProfileItem(profile, kApplication, selectionKey, bitmap.data(), bits, false) != bits)
            bitmap.clear();
    }
    const QStringList items = serverlist::unpackTexts(texts);
    for (int i = 0; i < items.size(); ++i) {
        list->addItem(items[i]);
        list->item(list->count() - 1)->setSelected(serverlist::isSelected(bitmap, i));
    }
}

// An emptied list deletes its two keys, so servers the user removed do not
// come back at the next start.
void saveList(ProfileHandle profile, PageDialog &page, int listId, const char *textsKey, const char *selectionKey)
{
    auto *list = findControl<QListWidget>(&page, listId);
    if (!list)
        return;
    if (list->count() == 0) {
        writeProfileItem(profile, kApplication, textsKey, nullptr, 0);
        writeProfileItem(profile, kApplication, selectionKey, nullptr, 0);
        return;
    }
    QStringList texts;
    std::vector<bool> selected;
    for (int row = 0; row < list->count(); ++row) {
        texts.push_back(list->item(row)->text());
        selected.push_back(list->item(row)->isSelected());
    }
    const QByteArray data = serverlist::packTexts(texts);
    const QByteArray bitmap = serverlist::packSelection(selected);
    writeProfileItem(profile, kApplication, textsKey, data.constData(), std::size_t(data.size()));
    writeProfileItem(profile, kApplication, selectionKey, bitmap.constData(), std::size_t(bitmap.size()));
}

void loadText(ProfileHandle profile, PageDialog &page, const char *key, int id)
{
    const QString text = readProfileString(profile, kApplication, key, kTextCapacity);
    if (auto *edit = findControl<QLineEdit>(&page, id); edit && !text.isEmpty())
        edit->setText(text);
}

void saveText(ProfileHandle profile, PageDialog &page, const char *key, int id)
{
    if (auto *edit = findControl<QLineEdit>(&page, id))
        writeProfileString(profile, kApplication, key, edit->text());
}

void loadFlag(ProfileHandle profile, PageDialog &page, const char *key, int id)
{
    if (auto *box = findControl<QCheckBox>(&page, id))
        box->setChecked(readProfileFlag(profile, kApplication, key, box->isChecked()));
}

void saveFlag(ProfileHandle profile, PageDialog &page, const char *key, int id)
{
    if (auto *box = findControl<QCheckBox>(&page, id))
        writeProfileFlag(profile, kApplication, key, box->isChecked());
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
    ProfileSession profile;
    if (!profile)
        return;
    loadList(profile.get(), page, kServers, "Servers", "Selected servers");
    loadList(profile.get(), page, kHttpServers, "HTTP servers", "Selected HTTP servers");
    loadText(profile.get(), page, "Format", kFormat);
    loadText(profile.get(), page, "Fallback format", kFallbackFormat);
    loadText(profile.get(), page, "Proxy", kProxy);
    loadText(profile.get(), page, "E-Mail", kEmail);
    loadFlag(profile.get(), page, "Use HTTP", kUseHttp);
    loadFlag(profile.get(), page, "Try All", kTryAll);
}

void saveProfile(PageDialog &page)
{
    ProfileSession profile;
    if (!profile)
        return;
    saveList(profile.get(), page, kServers, "Servers", "Selected servers");
    saveList(profile.get(), page, kHttpServers, "HTTP servers", "Selected HTTP servers");
    saveText(profile.get(), page, "Proxy", kProxy);
    saveText(profile.get(), page, "Format", kFormat);
    saveText(profile.get(), page, "Fallback format", kFallbackFormat);
    saveText(profile.get(), page, "E-Mail", kEmail);
    saveFlag(profile.get(), page, "Use HTTP", kUseHttp);
    saveFlag(profile.get(), page, "Try All", kTryAll);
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
    return settings;
}

namespace cddb {

CddbPage::CddbPage(PageDialog &dialog, CddbJobs *jobs)
    : Page(dialog), jobs_(jobs), servers_(findControl<QListWidget>(&dialog, kServers)),
      httpServers_(findControl<QListWidget>(&dialog, kHttpServers)),
      newServer_(findControl<QLineEdit>(&dialog, kNewServer))
{
    connectButton(kAddServer, &CddbPage::addServer);
    connectButton(kAddHttpServer, &CddbPage::addHttpServer);
    connectButton(kDeleteServer, &CddbPage::deleteServers);
    connectButton(kDeleteHttpServer, &CddbPage::deleteHttpServers);
    connectButton(kUpdate, &CddbPage::update);
    if (jobs_)
        connect(jobs_, &CddbJobs::siteListsFinished, this,
                [this](const SiteListResult &result) { applySiteLists(this->dialog(), result); });
}

CddbPage::~CddbPage() = default;

void CddbPage::load()
{
    PageDialog &page = dialog();
    if (auto *format = findControl<QLineEdit>(&page, kFormat))
        format->setText(QString::fromLatin1(kDefaultFormat));
    if (auto *fallback = findControl<QLineEdit>(&page, kFallbackFormat))
        fallback->setText(QString::fromLatin1(kDefaultFallbackFormat));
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
