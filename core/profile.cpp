#include "core/profile.h"

#include "core/regularFile.h"
#include "core/strings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QVariant>
#include <QtEndian>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>
#include <utility>
#include <unistd.h>

namespace {

// QSettings takes the part before the slash as the INI section, so group "CD" with key "Row" is
// "CD/Row".
QString keyPath(const char *group, const char *key)
{
    return QString::fromUtf8(group) + QLatin1Char('/') + QString::fromUtf8(key);
}

bool isLegacyBytes(const QVariant &value)
{
    return value.typeId() == QMetaType::QByteArray;
}

// The texts of a value written as a string list. A list of one text is
// stored as a plain text, so a text reads as a list of one.
std::optional<QStringList> asList(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::QStringList:
        return value.toStringList();
    case QMetaType::QString:
        return QStringList{value.toString()};
    // A missing key arrives as an invalid variant and ends here too, so callers see it as no list.
    default:
        return std::nullopt;
    }
}

// A number of the profile: decimal, within the range of int.
std::optional<long long> asNumber(const QVariant &value)
{
    // A number loaded from an INI file arrives as a text; the integer types occur when the value
    // was set in memory and not yet reloaded.
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
        return value.toLongLong();
    case QMetaType::QString: {
        bool ok = false;
        // Parsed wider than int so the range test decides: 3000000000 parses but is refused. Base
        // 10 also refuses a text such as "0x10".
        const long long number = value.toString().toLongLong(&ok, 10);
        if (ok && number >= INT_MIN && number <= INT_MAX)
            return number;
        return std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

// --- the byte-array forms earlier versions wrote --------------------------

// A check box: one byte, 0 off, anything else on.
std::optional<bool> legacyFlag(const QByteArray &bytes)
{
    if (bytes.size() != 1)
        return std::nullopt;
    return bytes[0] != '\0';
}

// A number: exactly 4 bytes, a little-endian 32-bit integer.
std::optional<long long> legacyNumber(const QByteArray &bytes)
{
    if (bytes.size() != 4)
        return std::nullopt;
    // The bytes 2C 01 00 00 give 0x012C, which is 300, whatever the byte order of the machine.
    return qFromLittleEndian<std::int32_t>(bytes.constData());
}

// A list: each text followed by a NUL, the list ended by an empty text.
QStringList legacyTexts(const QByteArray &bytes)
{
    QStringList texts;
    // The bytes of "A", NUL, "B", NUL, NUL split into "A", "B" and empty pieces; the first empty
    // piece ends the list.
    for (const QByteArray &text : bytes.split('\0')) {
        if (text.isEmpty())
            break;
        texts << QString::fromUtf8(text);
    }
    return texts;
}

// A selection: item i is selected when bit i % 8 (least significant first)
// of byte i / 8 is set.
std::vector<int> legacySelection(const QByteArray &bytes)
{
    std::vector<int> rows;
    // A byte 0x05 at index 1 has bits 0 and 2 set and gives rows 8 and 10. Walking bytes and bits
    // upwards yields the rows ascending and without duplicates.
    for (qsizetype i = 0; i < bytes.size(); ++i)
        for (int bit = 0; bit < 8; ++bit)
            if (static_cast<unsigned char>(bytes[i]) & (1U << bit))
                rows.push_back(int(i * 8 + bit));
    return rows;
}

// A value as the file holds it, for comparing what a write would store with
// what was read: texts compare as texts whatever type a reader made of them
// ("true", "5", a list of one and its text alike); an absent key is nullopt;
// bytes never equal a text.
std::optional<QStringList> storedWords(const QVariant &value)
{
    const auto word = [](const QVariant &entry) {
        if (entry.typeId() == QMetaType::QByteArray)
            return QStringLiteral("\x01") + QString::fromLatin1(entry.toByteArray().toHex());
        if (entry.typeId() == QMetaType::Bool)
            return entry.toBool() ? QStringLiteral("true") : QStringLiteral("false");
        return entry.toString();
    };
    if (!value.isValid())
        return std::nullopt;
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList();
    QStringList words;
    if (value.typeId() == QMetaType::QVariantList) {
        for (const QVariant &entry : value.toList())
            words << word(entry);
        return words;
    }
    return QStringList{word(value)};
}

QVariant storedText(const QString &text)
{
    return text.isEmpty() ? QVariant() : QVariant(text);
}

QVariant storedList(const QStringList &texts)
{
    return texts.isEmpty() ? QVariant() : QVariant(texts);
}

// What writePathList stores for paths: a list of texts when every path is
// UTF-8, else the texts and byte arrays as they are (one alone by itself).
QVariant storedPaths(const std::vector<QByteArray> &paths)
{
    // Texts while every path so far is one, byte arrays as well after that.
    QStringList texts;
    QVariantList entries;
    bool allText = true;
    for (const QByteArray &path : paths) {
        QString text = QString::fromUtf8(path);
        // ASCII comes back the same; only other bytes need the round trip.
        const bool same = std::all_of(path.begin(), path.end(), [](char c) { return (unsigned char)c < 0x80; }) ||
                          text.toUtf8() == path;
        if (allText && same) {
            texts << std::move(text);
            continue;
        }
        if (allText) {
            allText = false;
            for (const QString &earlier : std::as_const(texts))
                entries << earlier;
            texts.clear();
        }
        if (same)
            entries << text;
        else
            entries << path;
    }
    if (allText)
        return texts.isEmpty() ? QVariant() : QVariant(texts);
    if (entries.size() == 1)
        return entries.front();
    return entries;
}

QVariant storedRows(const std::vector<int> &rows)
{
    QStringList texts;
    for (int row : rows)
        texts << QString::number(row);
    return storedList(texts);
}

bool localFiles = true;

} // namespace

struct LoadedValues::Store {
    std::mutex mutex;
    // By the profile's absolute path, then by "group/key": what this window
    // has for the key, as a write stores it (invalid: no key).
    std::map<QString, std::map<QString, QVariant>> files;
};

namespace {

std::atomic<LoadedValues *> currentValues{nullptr};

} // namespace

LoadedValues::LoadedValues() : store_(std::make_unique<Store>()) {}

LoadedValues::~LoadedValues() = default;

LoadedValues &LoadedValues::current()
{
    static LoadedValues program;
    LoadedValues *chosen = currentValues.load();
    return chosen ? *chosen : program;
}

LoadedValues::Use::Use(LoadedValues &values) : before_(currentValues.exchange(&values)) {}

LoadedValues::Use::~Use()
{
    currentValues.store(before_);
}

void setLocalFilesUsed(bool used)
{
    localFiles = used;
}

bool localFilesUsed()
{
    return localFiles;
}

QString profilePath()
{
    // Only a regular file here is a profile: a folder or a pipe of that name
    // is something else, and the user's own place is taken.
    const QString local = QString::fromLatin1(kProfileName);
    if (localFiles && QFileInfo(local).isFile())
        return local;
    const QString folder =
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/quendril");
    QDir().mkpath(folder);
    return folder + QLatin1Char('/') + local;
}

QString profileWriteProblem(const QString &fileName)
{
    const QFileInfo info(fileName);
    // Gives an empty text when access is granted, otherwise the system's reason taken from errno.
    const auto problem = [](const QString &path, int mode) -> QString {
        if (::access(QFile::encodeName(path).constData(), mode) == 0)
            return {};
        return QString::fromLocal8Bit(std::strerror(errno));
    };
    // exists() follows links, so a dangling link counts as missing; isSymLink() brings it in here,
    // where the access test reports the missing target.
    if (info.exists() || info.isSymLink()) {
        // A folder, pipe or device in the profile's place is never written.
        if (info.isDir())
            return QString::fromLocal8Bit(std::strerror(EISDIR));
        if (info.exists() && !info.isFile())
            return QCoreApplication::translate("Profile", "Not a regular file");
        if (QString reason = problem(fileName, W_OK); !reason.isEmpty())
            return reason;
    }
    // A missing folder passes this test and gets its reason from the access check below.
    const QFileInfo folder(info.absolutePath());
    if (folder.exists() && !folder.isDir())
        return QString::fromLocal8Bit(std::strerror(ENOTDIR));
    // Creating a file in a folder needs search permission as well as write permission.
    return problem(info.absolutePath(), W_OK | X_OK);
}

namespace {

// A profile read ahead on a thread of its own (prefetchProfile): its
// QSettings holds the parsed file until the first Profile of it on the
// program's thread has its own, which QSettings then shares.
struct Prefetch {
    std::mutex mutex;
    std::condition_variable changed;
    QString file; // absolute; empty when none was started
    bool read = false;
    bool released = false;
};

Prefetch &prefetch()
{
    static Prefetch state;
    return state;
}

// Waits for a profile read ahead of the same file and lets it go once
// opened hands over.
class PrefetchHandOver final {
public:
    explicit PrefetchHandOver(const QString &absolute)
    {
        Prefetch &state = prefetch();
        std::unique_lock lock(state.mutex);
        if (state.file.isEmpty() || state.released || state.file != absolute)
            return;
        state.changed.wait(lock, [&state] { return state.read; });
        waited_ = true;
    }
    ~PrefetchHandOver()
    {
        if (!waited_)
            return;
        Prefetch &state = prefetch();
        const std::lock_guard lock(state.mutex);
        state.released = true;
        state.changed.notify_all();
    }
    PrefetchHandOver(const PrefetchHandOver &) = delete;
    PrefetchHandOver &operator=(const PrefetchHandOver &) = delete;

private:
    bool waited_ = false;
};

} // namespace

void prefetchProfile(const QString &fileName)
{
    const QFileInfo info(fileName);
    // A small profile reads in no time; a pipe is never opened.
    if (!info.isFile() || !info.isReadable() || info.size() < kPrefetchBytes)
        return;
    Prefetch &state = prefetch();
    {
        const std::lock_guard lock(state.mutex);
        if (!state.file.isEmpty())
            return;
        state.file = info.absoluteFilePath();
    }
    std::thread([file = state.file] {
        Prefetch &shared = prefetch();
        const QSettings settings(file, QSettings::IniFormat);
        std::unique_lock lock(shared.mutex);
        shared.read = true;
        shared.changed.notify_all();
        // Held until the program's own reader has it, for a while at most.
        shared.changed.wait_for(lock, std::chrono::seconds(10), [&shared] { return shared.released; });
        shared.released = true;
    }).detach();
}

Profile::Profile(const QString &fileName)
{
    // A pipe or a device in the profile's place is never opened: reading
    // one could wait for ever.
    if (!isRegularFileOrAbsent(fileName))
        return;
    const QFileInfo info(fileName);
    if (info.exists() && !info.isReadable())
        return;
    if (!info.exists()) {
        const QFileInfo dir(info.absolutePath());
        if (!dir.isDir() || !dir.isWritable())
            return;
    }
    const PrefetchHandOver handOver(info.absoluteFilePath());
    auto settings = std::make_unique<QSettings>(fileName, QSettings::IniFormat);
    // A file QSettings cannot parse is left alone: nothing read, nothing
    // written. QSettings reads the file as it is made, and parses a group
    // only when one of its keys is asked for: a long WAV list costs nothing
    // to a reader of the other groups.
    if (settings->status() != QSettings::NoError)
        return;
    settings_ = std::move(settings);
    file_ = info.absoluteFilePath();
}

// QSettings parses a group of the file when one of its keys is first asked
// for, and only then finds out whether its lines make sense; so each group is
// checked before its first read, and the whole file before the first write.
// A file found not to parse is dropped: nothing more is read from it and
// nothing written to it.
bool Profile::readable(const char *group) const
{
    if (!settings_)
        return false;
    if (checkedGroups_.count(group) != 0)
        return true;
    (void)settings_->contains(keyPath(group, "\x7f"));
    if (settings_->status() != QSettings::NoError) {
        settings_.reset();
        return false;
    }
    checkedGroups_.insert(group);
    return true;
}

bool Profile::writable()
{
    if (!settings_)
        return false;
    if (!wholeChecked_) {
        (void)settings_->childGroups();
        wholeChecked_ = true;
        if (settings_->status() != QSettings::NoError) {
            settings_.reset();
            return false;
        }
    }
    return true;
}

void Profile::noteLoaded(const char *group, const char *key, const QVariant &stored) const
{
    if (!readable(group))
        return;
    const QVariant held = settings_->value(keyPath(group, key));
    LoadedValues::Store &values = *LoadedValues::current().store_;
    const std::lock_guard lock(values.mutex);
    std::map<QString, QVariant> &keys = values.files[file_];
    if (!held.isValid() || storedWords(held) == storedWords(stored))
        keys[keyPath(group, key)] = stored;
    else
        keys.erase(keyPath(group, key)); // another form: the next save writes it
}

bool Profile::unchanged(const char *group, const char *key, const QVariant &stored) const
{
    LoadedValues::Store &values = *LoadedValues::current().store_;
    const std::lock_guard lock(values.mutex);
    const auto file = values.files.find(file_);
    if (file == values.files.end())
        return false;
    const auto found = file->second.find(keyPath(group, key));
    return found != file->second.end() && storedWords(found->second) == storedWords(stored);
}

void Profile::store(const char *group, const char *key, const QVariant &stored)
{
    if (!writable())
        return;
    // Unchanged since it was read: the file's key stays as it is now (as
    // another window may have saved it). A default for a key the file still
    // lacks is written, so a new profile holds every setting.
    if (unchanged(group, key, stored) && (!stored.isValid() || settings_->contains(keyPath(group, key))))
        return;
    if (stored.isValid())
        settings_->setValue(keyPath(group, key), stored);
    else
        settings_->remove(keyPath(group, key));
    LoadedValues::Store &values = *LoadedValues::current().store_;
    const std::lock_guard lock(values.mutex);
    values.files[file_][keyPath(group, key)] = stored;
}

Profile::~Profile()
{
    // The writers may leave their changes in QSettings' memory; this puts them in the file before
    // the object goes.
    if (settings_)
        settings_->sync();
}

bool Profile::contains(const char *group, const char *key) const
{
    return readable(group) && settings_->contains(keyPath(group, key));
}

bool Profile::readBool(const char *group, const char *key, bool fallback) const
{
    const bool value = readBoolAsStored(group, key, fallback);
    noteLoaded(group, key, value);
    return value;
}

bool Profile::readBoolAsStored(const char *group, const char *key, bool fallback) const
{
    if (!readable(group))
        return fallback;
    const QVariant value = settings_->value(keyPath(group, key));
    if (isLegacyBytes(value))
        return legacyFlag(value.toByteArray()).value_or(fallback);
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    if (value.typeId() == QMetaType::QString) {
        const QString text = value.toString();
        if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
            return true;
        if (text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
            return false;
    }
    return fallback;
}

std::optional<int> Profile::readInt(const char *group, const char *key, int min, int max) const
{
    if (!readable(group))
        return std::nullopt;
    const QVariant value = settings_->value(keyPath(group, key));
    const std::optional<long long> number = isLegacyBytes(value) ? legacyNumber(value.toByteArray()) : asNumber(value);
    if (!number || *number < min || *number > max)
        return std::nullopt;
    noteLoaded(group, key, int(*number));
    return int(*number);
}

int Profile::readInt(const char *group, const char *key, int min, int max, int fallback) const
{
    const int value = readInt(group, key, min, max).value_or(fallback);
    noteLoaded(group, key, value);
    return value;
}

QString Profile::readText(const char *group, const char *key, std::size_t maxBytes) const
{
    if (!readable(group))
        return {};
    const QVariant value = settings_->value(keyPath(group, key));
    QString text;
    if (value.typeId() == QMetaType::QString)
        text = value.toString();
    else if (value.typeId() == QMetaType::QStringList) // a hand-edited text with unquoted commas
        text = value.toStringList().join(QLatin1String(", "));
    else
        text.clear();
    const QByteArray bytes = text.toUtf8();
    if (std::size_t(bytes.size()) > maxBytes)
        text = QString::fromStdString(
            cutUtf8(std::string_view(bytes.constData(), std::size_t(bytes.size())), maxBytes));
    noteLoaded(group, key, storedText(text));
    return text;
}

QStringList Profile::readList(const char *group, const char *key) const
{
    if (!readable(group))
        return {};
    const QVariant value = settings_->value(keyPath(group, key));
    QStringList texts;
    if (isLegacyBytes(value)) {
        texts = legacyTexts(value.toByteArray());
    } else {
        texts = asList(value).value_or(QStringList());
        texts.removeAll(QString());
    }
    noteLoaded(group, key, storedList(texts));
    return texts;
}

std::vector<QByteArray> Profile::readPathList(const char *group, const char *key) const
{
    std::vector<QByteArray> paths;
    if (!readable(group))
        return paths;
    const QVariant value = settings_->value(keyPath(group, key));
    const auto take = [&paths](const QVariant &entry) {
        QByteArray bytes;
        if (entry.typeId() == QMetaType::QByteArray)
            bytes = entry.toByteArray();
        else if (entry.typeId() == QMetaType::QString)
            bytes = entry.toString().toUtf8();
        if (!bytes.isEmpty())
            paths.push_back(bytes);
    };
    if (isLegacyBytes(value)) {
        // Also one path that is no UTF-8, written alone as a byte array.
        for (const QByteArray &text : value.toByteArray().split('\0')) {
            if (text.isEmpty())
                break;
            paths.push_back(text);
        }
    } else if (value.typeId() == QMetaType::QVariantList) {
        for (const QVariant &entry : value.toList())
            take(entry);
    } else if (const std::optional<QStringList> texts = asList(value)) {
        for (const QString &text : *texts)
            take(text);
    }
    noteLoaded(group, key, storedPaths(paths));
    return paths;
}

void Profile::writePathList(const char *group, const char *key, const std::vector<QByteArray> &paths)
{
    if (settings_)
        store(group, key, storedPaths(paths));
}

std::vector<int> Profile::readRows(const char *group, const char *key) const
{
    if (!readable(group))
        return {};
    const QVariant value = settings_->value(keyPath(group, key));
    if (isLegacyBytes(value))
        return legacySelection(value.toByteArray());
    std::vector<int> rows;
    if (const std::optional<QStringList> texts = asList(value)) {
        for (const QString &text : *texts) {
            const std::optional<long long> row = asNumber(text);
            if (!row || *row < 0) {
                rows.clear();
                break;
            }
            rows.push_back(int(*row));
        }
    }
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    noteLoaded(group, key, storedRows(rows));
    return rows;
}

QByteArray Profile::readLegacyBytes(const char *group, const char *key) const
{
    if (!readable(group))
        return {};
    const QVariant value = settings_->value(keyPath(group, key));
    return isLegacyBytes(value) ? value.toByteArray() : QByteArray();
}

void Profile::writeBool(const char *group, const char *key, bool value)
{
    if (settings_)
        store(group, key, value);
}

void Profile::writeInt(const char *group, const char *key, int value)
{
    if (settings_)
        store(group, key, value);
}

void Profile::writeText(const char *group, const char *key, const QString &text)
{
    if (settings_)
        store(group, key, storedText(text));
}

void Profile::writeList(const char *group, const char *key, const QStringList &texts)
{
    if (settings_)
        store(group, key, storedList(texts));
}

void Profile::writeRows(const char *group, const char *key, const std::vector<int> &rows)
{
    if (settings_)
        store(group, key, storedRows(rows));
}

void Profile::remove(const char *group, const char *key)
{
    if (!writable())
        return;
    settings_->remove(keyPath(group, key));
    // What was remembered of the key and the keys below it is gone with them.
    LoadedValues::Store &values = *LoadedValues::current().store_;
    const std::lock_guard lock(values.mutex);
    std::map<QString, QVariant> &keys = values.files[file_];
    const QString below = keyPath(group, key) + QLatin1Char('/');
    for (auto entry = keys.begin(); entry != keys.end();)
        entry = entry->first == keyPath(group, key) || entry->first.startsWith(below) ? keys.erase(entry) : ++entry;
}

bool Profile::ok() const
{
    // An unusable profile counts as failed, as does one whose file cannot be written.
    return settings_ && settings_->isWritable() && settings_->status() == QSettings::NoError;
}

void loadText(const Profile &profile, const char *group, const char *key, QString &value, std::size_t maxBytes)
{
    const QString text = profile.readText(group, key, maxBytes);
    if (!text.isEmpty())
        value = text;
    else if (!profile.contains(group, key))
        profile.noteLoaded(group, key, storedText(value)); // the default stands for the missing key
}

void loadBool(const Profile &profile, const char *group, const char *key, bool &value)
{
    value = profile.readBool(group, key, value);
}

void loadInt(const Profile &profile, const char *group, const char *key, int min, int max, int &value)
{
    value = profile.readInt(group, key, min, max, value);
}

SelectableList loadSelectableList(const Profile &profile, const char *group, const char *textsKey,
                                  const char *selectionKey)
{
    SelectableList list;
    list.texts = profile.readList(group, textsKey);
    for (const int row : profile.readRows(group, selectionKey))
        if (row < list.texts.size())
            list.selected.push_back(row);
    return list;
}

void saveSelectableList(Profile &profile, const char *group, const char *textsKey, const char *selectionKey,
                        const SelectableList &list)
{
    profile.writeList(group, textsKey, list.texts);
    profile.writeRows(group, selectionKey, list.selected);
}
