#include "cddb/ui/cddbPage.h"

#include "cddb/serverList.h"
#include "cddb/serverListUpdate.h"
#include "core/messages.h"
#include "core/profile.h"
#include "core/shared.h"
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

namespace cddb {

CddbPage::CddbPage(PageDialog &dialog)
    : Page(dialog), servers_(findControl<QListWidget>(&dialog, kServers)),
      httpServers_(findControl<QListWidget>(&dialog, kHttpServers)),
      newServer_(findControl<QLineEdit>(&dialog, kNewServer))
{
    connectButton(kAddServer, &CddbPage::addServer);
    connectButton(kAddHttpServer, &CddbPage::addHttpServer);
    connectButton(kDeleteServer, &CddbPage::deleteServers);
    connectButton(kDeleteHttpServer, &CddbPage::deleteHttpServers);
    connectButton(kUpdate, &CddbPage::update);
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

// The worker's reply to Update: the sites it found join the lists.
bool CddbPage::programMessage(const ProgramEvent &event)
{
    if (event.message() != msg::updateServerLists)
        return false;
    mergeSiteLists(&dialog());
    return true;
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
    postProgramMessage(workerWindowHandle, msg::updateServerLists, reinterpret_cast<std::intptr_t>(&dialog()), 0);
}

} // namespace cddb
