#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <climits>
#include <cstddef>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

class QSettings;

// The settings profile "QUENDRIL.INI": an INI file whose groups are the
// program's applications ("CD", "MP3", "WAV", "CDDB", "Position") holding
// keys with typed values a person can read and edit: booleans true/false,
// numbers, texts and string lists.
inline constexpr const char *kProfileName = "QUENDRIL.INI";

// Whether the files of the current directory count: "QUENDRIL.INI" as the
// profile, "quendril.cfg" as the tool file. They do unless the program was
// started with --no-local-files (as its desktop entry starts it: a file
// manager opens files with their folder as the current directory, and a
// downloaded folder's files must not decide what runs). Set once at
// start-up, before the first profile or tool file is looked for.
void setLocalFilesUsed(bool used);
bool localFilesUsed();

// Where the profile is: "QUENDRIL.INI" in the current directory when a
// regular file of that name is there and local files are used, so a set-up
// kept beside its files goes on working (a folder or pipe of that name is no
// profile); else $XDG_CONFIG_HOME/quendril/QUENDRIL.INI, whose folder is made
// when missing. The folders of files named on the command line never count.
QString profilePath();

// Why the profile file cannot be written (the system's reason, such as
// "Permission denied", "Is a directory"); empty when it can. Looks at the
// file when it exists (only a regular file is written) and at its folder,
// where every save writes its temporary file.
QString profileWriteProblem(const QString &fileName);

// Starts reading the profile on a thread of its own when it is long (a WAV
// list of thousands of files), for the program to do while it connects to
// the display; the first Profile of that file takes what it read.
void prefetchProfile(const QString &fileName);
inline constexpr qint64 kPrefetchBytes = 256 * 1024;

// One load or one save. Nobody keeps the profile open: each load or save makes
// its own Profile and drops it, which writes the file at once (atomically,
// through a temporary file).
//
// A save writes only what changed since it was read: each value a reader
// takes is remembered (in the current LoadedValues, see below), and a write
// of the same value leaves the file's key as it is, so what another window on
// the same profile saved meanwhile stays. A key never read, a value that
// differs, one stored in another form (an earlier version's bytes, a
// hand-edited spelling) and a default for a key the file lacks are written.
//
// Every read checks what it finds: a value of another type, a number out of
// its range or a malformed list reads as the fallback. The readers also take
// the byte-array form earlier versions of the program stored (a one-byte flag,
// a 4-byte little-endian number, a NUL-separated list, a selection bitmap), so
// an old profile loads whole and is written typed by the next save.
class Profile final {
public:
    explicit Profile(const QString &fileName = profilePath());
    ~Profile();
    Profile(const Profile &) = delete;
    Profile &operator=(const Profile &) = delete;

    // false when the file cannot be read or created or is no valid INI file:
    // then nothing is read (every read gives its fallback) and nothing is written.
    explicit operator bool() const { return settings_ != nullptr; }

    bool contains(const char *group, const char *key) const;

    // true or false; earlier versions: one byte, 0 or not.
    bool readBool(const char *group, const char *key, bool fallback) const;
    // A decimal number within [min, max]; earlier versions: 4 bytes, little-endian.
    std::optional<int> readInt(const char *group, const char *key, int min = INT_MIN, int max = INT_MAX) const;
    int readInt(const char *group, const char *key, int min, int max, int fallback) const;
    // A text, cut to at most maxBytes bytes of UTF-8 on a whole character;
    // empty when missing or not a text.
    QString readText(const char *group, const char *key, std::size_t maxBytes) const;
    // A list of texts, in order, without empty ones (no list of the program
    // holds one); earlier versions: each text followed by a NUL, up to the
    // first empty one. Empty when missing.
    QStringList readList(const char *group, const char *key) const;
    // A list of file paths as the system's bytes, in order, without empty
    // ones. A path that is UTF-8 is stored as a text of the list; one that is
    // not (a byte such as 0xE9 of another encoding) as a byte array
    // ("@ByteArray(...)"), so it comes back byte for byte. Earlier versions:
    // each path followed by a NUL, up to the first empty one.
    std::vector<QByteArray> readPathList(const char *group, const char *key) const;
    // Row numbers (from 0, ascending, each once) of the selected items of a
    // list; earlier versions: a bitmap, row i in bit i % 8 of byte i / 8.
    // Empty when missing or when one entry is not a number >= 0.
    std::vector<int> readRows(const char *group, const char *key) const;
    // The bytes an earlier version stored under the key as a byte array;
    // empty when it holds anything else. For records only their reader knows.
    QByteArray readLegacyBytes(const char *group, const char *key) const;

    void writeBool(const char *group, const char *key, bool value);
    void writeInt(const char *group, const char *key, int value);
    // An empty text deletes the key.
    void writeText(const char *group, const char *key, const QString &text);
    // An empty list deletes the key.
    void writeList(const char *group, const char *key, const QStringList &texts);
    // An empty list deletes the key; a list of UTF-8 paths is written as
    // writeList writes it.
    void writePathList(const char *group, const char *key, const std::vector<QByteArray> &paths);
    // An empty selection deletes the key.
    void writeRows(const char *group, const char *key, const std::vector<int> &rows);
    // Deletes the key and every key below it ("key\...").
    void remove(const char *group, const char *key);

    // false once a write failed.
    bool ok() const;

    // Remembers value (as a write of it would store it) as the one this
    // program has for the key, when the file holds just that or nothing:
    // a later write of it changes nothing. The area readers call it with the
    // value they settle on, which may be their default.
    void noteLoaded(const char *group, const char *key, const QVariant &stored) const;

private:
    bool readable(const char *group) const;
    bool writable();
    bool readBoolAsStored(const char *group, const char *key, bool fallback) const;
    bool unchanged(const char *group, const char *key, const QVariant &stored) const;
    void store(const char *group, const char *key, const QVariant &stored);

    mutable std::unique_ptr<QSettings> settings_;
    mutable std::set<std::string> checkedGroups_; // parsed without a fault
    bool wholeChecked_ = false;
    QString file_; // absolute
};

// What one window read from its profiles, key by key. The program has one
// (current() gives it); a test that plays two windows in one process gives
// each its own and makes it current while that window loads or saves.
class LoadedValues final {
public:
    LoadedValues();
    ~LoadedValues();
    LoadedValues(const LoadedValues &) = delete;
    LoadedValues &operator=(const LoadedValues &) = delete;

    static LoadedValues &current();

    // Makes values the current ones for its lifetime.
    class Use final {
    public:
        explicit Use(LoadedValues &values);
        ~Use();
        Use(const Use &) = delete;
        Use &operator=(const Use &) = delete;

    private:
        LoadedValues *before_;
    };

private:
    friend class Profile;
    struct Store;
    std::unique_ptr<Store> store_;
};

// The longest text a setting keeps, in bytes of UTF-8: longer stored texts
// read cut to it.
inline constexpr std::size_t kSettingTextBytes = 511;

// The reads every area's settings share. Each keeps value as it is (the
// area's default) when the key is missing, empty or of the wrong type, and
// a number out of [min, max].
void loadText(const Profile &profile, const char *group, const char *key, QString &value,
              std::size_t maxBytes = kSettingTextBytes);
void loadBool(const Profile &profile, const char *group, const char *key, bool &value);
void loadInt(const Profile &profile, const char *group, const char *key, int min, int max, int &value);
// A list of texts with its selected rows (each row once, ascending).
struct SelectableList {
    QStringList texts;
    std::vector<int> selected;

    friend bool operator==(const SelectableList &, const SelectableList &) = default;
};
SelectableList loadSelectableList(const Profile &profile, const char *group, const char *textsKey,
                                  const char *selectionKey);
// An empty list deletes both keys, no selection the selection's.
void saveSelectableList(Profile &profile, const char *group, const char *textsKey, const char *selectionKey,
                        const SelectableList &list);
