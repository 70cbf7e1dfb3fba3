#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <climits>
#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

class QSettings;

// The settings profile "QUENDRIL.INI": an INI file whose groups are the
// program's applications ("CD", "MP3", "WAV", "CDDB", "Position") holding
// keys with typed values a person can read and edit: booleans true/false,
// numbers, texts and string lists.
inline constexpr const char *kProfileName = "QUENDRIL.INI";

// Where the profile is: "QUENDRIL.INI" in the current directory when a
// regular file of that name is there, so a set-up kept beside its files goes
// on working (a folder or pipe of that name is no profile); else
// $XDG_CONFIG_HOME/quendril/QUENDRIL.INI, whose folder is made when missing.
QString profilePath();

// Why the profile file cannot be written (the system's reason, such as
// "Permission denied", "Is a directory"); empty when it can. Looks at the
// file when it exists (only a regular file is written) and at its folder,
// where every save writes its temporary file.
QString profileWriteProblem(const QString &fileName);

// One load or one save. Nobody keeps the profile open: each load or save makes
// its own Profile and drops it, which writes the file at once (atomically,
// through a temporary file).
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

private:
    std::unique_ptr<QSettings> settings_;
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
