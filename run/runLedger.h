#pragma once

#include <sys/types.h>

#include <ctime>
#include <map>
#include <set>
#include <string>

// The files and folders a conversion run has made and not yet kept, so that Stop,
// closing the window, a failed tool and the end of the process remove what
// the run left unfinished, and only that: never a file that was there before
// or that another program has put in its place since.
namespace conversion {

// A file on disk as it was at a moment: which file a name held.
struct FileState {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
};

// What a name holds now (the link itself for a symbolic link).
FileState stateOf(const std::string &path);
// The same file (device and inode), both existing.
bool sameFile(const FileState &a, const FileState &b);
// The same file, its size and modification time unchanged.
bool unchanged(const FileState &before, const FileState &now);

class RunLedger final {
public:
    // A grab made this WAV: it is the run's own until it is removed.
    void addGrabbedWav(const std::string &path);
    // True when path holds the very WAV a grab of the run made there.
    bool ownsGrabbedWav(const std::string &path) const;
    // Removes a grabbed WAV, when the name still holds the file the grab
    // made, and forgets it either way.
    void removeGrabbedWav(const std::string &path);

    // An encode writes here until it has ended well.
    void addPartial(const std::string &path);
    bool holdsPartial(const std::string &path) const { return partials_.contains(path); }
    // The partial file became a kept file (renamed to its final name): it is
    // no longer the run's to remove.
    void keepPartial(const std::string &path) { partials_.erase(path); }
    // Removes an unfinished partial file and forgets it.
    void removePartial(const std::string &path);

    // A folder the run made for its files (the private folder of grabbed
    // WAVs): it goes with everything in it.
    void addFolder(const std::string &path);
    bool holdsFolder(const std::string &path) const { return folders_.contains(path); }
    void removeFolders();
    // Removes one folder of the run with everything in it, and forgets it.
    void removeFolder(const std::string &path);

    // Everything still listed: what the end of the process leaves behind
    // otherwise.
    void removeAll();

    bool empty() const { return grabbedWavs_.empty() && partials_.empty() && folders_.empty(); }

private:
    std::map<std::string, FileState> grabbedWavs_;
    std::set<std::string> partials_;
    std::set<std::string> folders_;
};

} // namespace conversion
