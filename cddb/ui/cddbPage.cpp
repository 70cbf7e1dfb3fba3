#include "cddb/ui/cddbPage.h"

#include "core/controlId.h"
#include "core/messages.h"
#include "core/profile.h"
#include "core/shared.h"
#include "cddb/serverList.h"
#include "cddb/serverListUpdate.h"
#include "ui/pages/pageDialog.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <algorithm>
#include <vector>

namespace {

using namespace cddbpage;

constexpr const char *kApplication = "CDDB";
constexpr std::size_t kTextCapacity = 512; // texts are read with at most 511 characters

void addServer(PageDialog &page, int listId)
{
    auto *list = findControl<QListWidget>(&page, listId);
    auto *entry = findControl<QLineEdit>(&page, kNewServer);
    if (list && entry && !entry->text().isEmpty())
        list->addItem(entry->text());
}

void deleteSelected(PageDialog &page, int listId)
{
    auto *list = findControl<QListWidget>(&page, listId);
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

class CddbPageProcedure final : public PageProcedure {
public:
    void initDialog(PageDialog &page) override
    {
        if (auto *format = findControl<QLineEdit>(&page, kFormat))
            format->setText(QString::fromLatin1(kDefaultFormat));
        if (auto *fallback = findControl<QLineEdit>(&page, kFallbackFormat))
            fallback->setText(QString::fromLatin1(kDefaultFallbackFormat));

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
    }

    void closePage(PageDialog &page) override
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
    }

    // The worker's reply to Update: the sites it found join the lists.
    bool programMessage(PageDialog &page, const ProgramEvent &event) override
    {
        if (event.message() != msg::updateServerLists)
            return false;
        mergeSiteLists(&page);
        return true;
    }

    void command(PageDialog &page, int id) override
    {
        switch (id) {
        case kAddServer:
            addServer(page, kServers);
            break;
        case kAddHttpServer:
            addServer(page, kHttpServers);
            break;
        case kDeleteServer:
            deleteSelected(page, kServers);
            break;
        case kDeleteHttpServer:
            deleteSelected(page, kHttpServers);
            break;
        case kUpdate:
            postProgramMessage(workerWindowHandle, msg::updateServerLists, reinterpret_cast<std::intptr_t>(&page), 0);
            break;
        default:
            break;
        }
    }
};

} // namespace

std::unique_ptr<PageProcedure> makeCddbPage()
{
    return std::make_unique<CddbPageProcedure>();
}
