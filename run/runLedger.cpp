/*
 * Remembers what a run has put on disk and deletes it on request. Grabbed WAVs are stored with
 * their device and inode, which are compared with the disk again before a delete. Partial files
 * and folders are known by name alone and go whatever now holds that name. Each removal also drops
 * the entry, so a second call does nothing.
 */
#include "run/runLedger.h"

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace conversion {

FileState stateOf(const std::string &path)
{
    struct stat info {};
    if (path.empty() || ::lstat(path.c_str(), &info) != 0)
        return {};
    return {true, info.st_dev, info.st_ino, info.st_size, info.st_mtim};
}

bool sameFile(const FileState &a, const FileState &b)
{
    return a.exists && b.exists && a.device == b.device && a.inode == b.inode;
}

bool unchanged(const FileState &before, const FileState &now)
{
    // Writing into a file in place keeps its inode, so size and time are compared too, down to the
    // nanosecond.
    return sameFile(before, now) && before.size == now.size && before.modified.tv_sec == now.modified.tv_sec &&
           before.modified.tv_nsec == now.modified.tv_nsec;
}

void RunLedger::addGrabbedWav(const std::string &path)
{
    // Call this once the WAV exists: a missing file is recorded as such, never counts as owned and
    // is never deleted.
    grabbedWavs_[path] = stateOf(path);
}

bool RunLedger::ownsGrabbedWav(const std::string &path) const
{
    const auto grabbed = grabbedWavs_.find(path);
    return grabbed != grabbedWavs_.end() && sameFile(grabbed->second, stateOf(path));
}

void RunLedger::removeGrabbedWav(const std::string &path)
{
    const auto grabbed = grabbedWavs_.find(path);
    if (grabbed == grabbedWavs_.end())
        return;
    // path may be the ledger's own key: used before the entry goes.
    if (sameFile(grabbed->second, stateOf(grabbed->first)))
        std::remove(grabbed->first.c_str());
    grabbedWavs_.erase(grabbed);
}

void RunLedger::addPartial(const std::string &path)
{
    if (!path.empty())
        partials_.insert(path);
}

void RunLedger::removePartial(const std::string &path)
{
    const auto found = partials_.find(path);
    if (found == partials_.end())
        return;
    // path may refer to the set's own element, as from removeAll, so the file goes before the
    // entry.
    std::remove(found->c_str());
    partials_.erase(found);
}

void RunLedger::addFolder(const std::string &path)
{
    if (!path.empty())
        folders_.insert(path);
}

void RunLedger::removeFolders()
{
    for (const std::string &folder : folders_) {
        std::error_code error; // a folder already gone is no news
        std::filesystem::remove_all(folder, error);
    }
    folders_.clear();
}

void RunLedger::removeFolder(const std::string &path)
{
    // An unlisted folder is left alone. path is read after the erase, so it must not refer to the
    // set's element.
    if (folders_.erase(path) == 0)
        return;
    std::error_code error;
    std::filesystem::remove_all(path, error);
}

void RunLedger::removeAll()
{
    // The entry goes even when its file is spared, so the loop ends.
    while (!grabbedWavs_.empty())
        removeGrabbedWav(grabbedWavs_.begin()->first);
    while (!partials_.empty())
        removePartial(*partials_.begin());
    removeFolders();
}

} // namespace conversion
