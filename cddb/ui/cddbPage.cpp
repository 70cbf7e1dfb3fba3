/*
 * Ties the controls of the CDDB settings page to the stored profile and to the background jobs,
 * with CddbSettings as the form in between. Loading goes from profile to settings to controls, and
 * saving goes the other way; adding, deleting and merging servers change only the list controls
 * until save() runs. An update hands the jobs a snapshot of the controls, and the answer comes
 * back later as a signal that extends the lists. The helpers check their control pointers, so a
 * dialog lacking some controls still works.
 */
#include "cddb/ui/cddbPage.h"

#include "cddb/serverListUpdate.h"
#include "core/profile.h"
#include "names/lookupJobs.h"
#include "ui/dialogs/pageControls.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <utility>
#include <vector>

namespace {

using namespace cddbpage;

const CddbPageControls &controlsOf(const PageDialog &dialog)
{
    // Static because a reference to it is returned, which must outlive this call.
    static const CddbPageControls none;
    const auto *controls = dialog.controls<CddbPageControls>();
    return controls ? *controls : none;
}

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
    // Runs from the last row up because taking a row shifts the ones below it. With rows 1 and 2
    // selected, an upward count would take row 1, find the old row 2 now at 1, and skip it.
    // takeItem() gives up ownership, hence the delete.
    for (int row = list->count() - 1; row >= 0; --row)
        if (list->item(row)->isSelected())
            delete list->takeItem(row);
}

// The selection is part of the settings, so each text travels with its selected flag. A missing
// list gives no entries.
std::vector<cddb::ServerListEntry> serverEntries(const QListWidget *list)
{
    std::vector<cddb::ServerListEntry> entries;
    if (list)
        for (int row = 0; row < list->count(); ++row)
            entries.push_back({list->item(row)->text().toStdString(), list->item(row)->isSelected()});
    return entries;
}

void setServerEntries(QListWidget *list, const std::vector<cddb::ServerListEntry> &entries)
{
    if (!list)
        return;
    list->clear();
    for (const cddb::ServerListEntry &entry : entries) {
        list->addItem(QString::fromStdString(entry.text));
        // An item can be selected only once it belongs to a list, so this follows addItem(), which
        // put it in the last row.
        list->item(list->count() - 1)->setSelected(entry.selected);
    }
}

QStringList itemTexts(const QListWidget &list)
{
    QStringList texts;
    for (int row = 0; row < list.count(); ++row)
        texts.push_back(list.item(row)->text());
    return texts;
}

// The sites a server delivered join the lists, not selected.
void applySiteLists(const CddbPageControls &ui, const SiteListResult &result)
{
    if (!result.lists || !ui.servers || !ui.httpServers)
        return;
    const MergedServerLists merged = mergeSiteLists(itemTexts(*ui.servers), itemTexts(*ui.httpServers), *result.lists);
    // Only the tail is appended, which relies on the merge keeping the present texts first and in
    // order: with 3 rows and 5 merged texts, texts 3 and 4 are added. The existing items stay
    // untouched and so keep their selection.
    for (auto [list, texts] : {std::pair{ui.servers, &merged.servers}, std::pair{ui.httpServers, &merged.httpServers}})
        for (qsizetype row = list->count(); row < texts->size(); ++row)
            list->addItem(texts->at(row));
}

// A missing control reads as the default.
void readText(const QLineEdit *edit, std::string &value)
{
    if (edit)
        value = edit->text().toStdString();
}

void readFlag(const QCheckBox *box, bool &value)
{
    if (box)
        value = box->isChecked();
}

void showText(QLineEdit *edit, const std::string &value)
{
    if (edit)
        edit->setText(QString::fromStdString(value));
}

void showFlag(QCheckBox *box, bool value)
{
    if (box)
        box->setChecked(value);
}

// What the controls hold, as the profile keeps it.
CddbSettings settingsOf(const CddbPageControls &ui)
{
    CddbSettings settings;
    settings.servers = serverEntries(ui.servers);
    settings.httpServers = serverEntries(ui.httpServers);
    readFlag(ui.useHttp, settings.useHttp);
    readFlag(ui.tryAll, settings.tryAll);
    readText(ui.proxy, settings.proxy);
    readText(ui.email, settings.email);
    readText(ui.format, settings.format);
    readText(ui.fallbackFormat, settings.fallbackFormat);
    readFlag(ui.useMusicBrainz, settings.useMusicBrainz);
    readText(ui.musicBrainzServer, settings.musicBrainzServer);
    readText(ui.accurateRipServer, settings.accurateRipServer);
    readText(ui.coverArtServer, settings.coverArtServer);
    return settings;
}

} // namespace

CddbSettings cddbSettingsOf(const PageDialog &page)
{
    // The defaults are filled into this copy only. save() goes through settings() instead, so an
    // emptied field is stored empty.
    CddbSettings settings = settingsOf(controlsOf(page));
    // An emptied server field asks the default server.
    if (settings.musicBrainzServer.empty())
        settings.musicBrainzServer = kDefaultMusicBrainzServer;
    if (settings.accurateRipServer.empty())
        settings.accurateRipServer = cddb::kDefaultAccurateRipServer;
    if (settings.coverArtServer.empty())
        settings.coverArtServer = cddb::kDefaultCoverArtServer;
    return settings;
}

namespace cddb {

CddbPage::CddbPage(PageDialog &dialog, LookupJobs *jobs) : Page(dialog), jobs_(jobs), ui_(controlsOf(dialog))
{
    const std::pair<QPushButton *, void (CddbPage::*)()> buttons[] = {
        {ui_.addServer, &CddbPage::addServer},
        {ui_.addHttpServer, &CddbPage::addHttpServer},
        {ui_.deleteServer, &CddbPage::deleteServers},
        {ui_.deleteHttpServer, &CddbPage::deleteHttpServers},
        {ui_.update, &CddbPage::update}};
    for (const auto &[button, slot] : buttons)
        if (button)
            connect(button, &QPushButton::clicked, this, slot);
    if (jobs_) {
        // Passing this as the context object ends the connection with the page and runs the lambda
        // in the page's thread, where touching the controls is allowed.
        connect(jobs_, &LookupJobs::siteListsFinished, this,
                [this](const SiteListResult &result) { applySiteLists(ui_, result); });
        // One job at a time: Update waits while one runs.
        connect(jobs_, &LookupJobs::busyChanged, this, [this](bool busy) {
            if (ui_.update)
                ui_.update->setEnabled(!busy);
        });
    }
}

CddbPage::~CddbPage() = default;

void CddbPage::load()
{
    // Without a usable profile the defaults of CddbSettings are shown.
    CddbSettings stored;
    const Profile profile;
    if (profile)
        loadCddbSettings(profile, stored);
    setSettings(stored);
}

void CddbPage::save()
{
    Profile profile;
    if (profile)
        saveCddbSettings(profile, settings());
}

CddbSettings CddbPage::settings() const
{
    return settingsOf(ui_);
}

void CddbPage::setSettings(const CddbSettings &settings)
{
    setServerEntries(ui_.servers, settings.servers);
    setServerEntries(ui_.httpServers, settings.httpServers);
    showFlag(ui_.useHttp, settings.useHttp);
    showFlag(ui_.tryAll, settings.tryAll);
    showText(ui_.proxy, settings.proxy);
    showText(ui_.email, settings.email);
    showText(ui_.format, settings.format);
    showText(ui_.fallbackFormat, settings.fallbackFormat);
    showFlag(ui_.useMusicBrainz, settings.useMusicBrainz);
    showText(ui_.musicBrainzServer, settings.musicBrainzServer);
    showText(ui_.accurateRipServer, settings.accurateRipServer);
    showText(ui_.coverArtServer, settings.coverArtServer);
}

// The leading :: reaches the file's helper, since the plain name would find this member. Both add
// buttons read the same entry field, and duplicates are not filtered.
void CddbPage::addServer()
{
    ::addServer(ui_.servers, ui_.newServer);
}

void CddbPage::addHttpServer()
{
    ::addServer(ui_.httpServers, ui_.newServer);
}

void CddbPage::deleteServers()
{
    deleteSelected(ui_.servers);
}

void CddbPage::deleteHttpServers()
{
    deleteSelected(ui_.httpServers);
}

void CddbPage::update()
{
    // Reads the controls rather than the profile, so edits not yet saved count too.
    if (jobs_)
        jobs_->requestSiteLists(cddbSettingsOf(dialog()));
}

} // namespace cddb
