#include "core/profile.h"

#include "core/strings.h"

#include <QByteArray>
#include <QFileInfo>
#include <QSettings>
#include <QStringList>
#include <algorithm>
#include <cstring>

struct Profile {
    std::unique_ptr<QSettings> settings;
};

namespace {

QString keyPath(const char *application, const char *key)
{
    return QString::fromUtf8(application) + QLatin1Char('/') + QString::fromUtf8(key);
}

// The stored bytes of an item and whether it is a binary item.
bool storedItem(ProfileHandle profile, const char *application, const char *key, QByteArray &bytes, bool &binary)
{
    if (!profile)
        return false;
    const QVariant value = profile->settings->value(keyPath(application, key));
    if (!value.isValid())
        return false;
    binary = value.typeId() == QMetaType::QByteArray;
    if (binary)
        bytes = value.toByteArray();
    else if (value.typeId() == QMetaType::QStringList) // a hand-edited text with unquoted commas
        bytes = value.toStringList().join(QLatin1String(", ")).toUtf8();
    else
        bytes = value.toString().toUtf8();
    return true;
}

} // namespace

ProfileHandle openProfile(const QString &fileName)
{
    const QFileInfo info(fileName);
    if (info.exists() && (!info.isFile() || !info.isReadable()))
        return nullptr;
    if (!info.exists()) {
        const QFileInfo dir(info.absolutePath());
        if (!dir.isDir() || !dir.isWritable())
            return nullptr;
    }
    auto profile = new Profile{std::make_unique<QSettings>(fileName, QSettings::IniFormat)};
    // A file QSettings cannot parse is left alone: nothing read, nothing
    // written. The file is read on first access, so ask for something first.
    (void)profile->settings->childGroups();
    if (profile->settings->status() != QSettings::NoError) {
        delete profile;
        return nullptr;
    }
    return profile;
}

void closeProfile(ProfileHandle profile)
{
    if (!profile)
        return;
    profile->settings->sync();
    delete profile;
}

bool writeProfileItem(ProfileHandle profile, const char *application, const char *key, const void *data,
                      std::size_t length)
{
    if (!profile || !profile->settings->isWritable())
        return false;
    const QString path = keyPath(application, key);
    if (length != 0 && !data)
        return false;
    if (length != 0)
        profile->settings->setValue(path, QByteArray(static_cast<const char *>(data), qsizetype(length)));
    else if (data && *static_cast<const char *>(data) != '\0')
        profile->settings->setValue(path, QString::fromUtf8(static_cast<const char *>(data)));
    else
        profile->settings->remove(path);
    return profile->settings->status() == QSettings::NoError;
}

std::size_t queryProfileSize(ProfileHandle profile, const char *application, const char *key)
{
    QByteArray bytes;
    bool binary = false;
    if (!storedItem(profile, application, key, bytes, binary))
        return 0;
    return std::size_t(bytes.size()) + (binary ? 0 : 1);
}

std::size_t readProfileItem(ProfileHandle profile, const char *application, const char *key, void *buffer,
                            std::size_t capacity, bool asString)
{
    QByteArray bytes;
    bool binary = false;
    const bool found = storedItem(profile, application, key, bytes, binary);
    if (asString) {
        if (capacity == 0)
            return 0;
        auto *out = static_cast<char *>(buffer);
        if (!found) {
            out[0] = '\0';
            return 0;
        }
        // A cut never splits a UTF-8 character.
        const std::string text = cutUtf8(bytes.constData(), capacity - 1);
        std::memcpy(out, text.data(), text.size());
        out[text.size()] = '\0';
        return text.size();
    }
    if (!found || std::size_t(bytes.size()) + (binary ? 0 : 1) != capacity)
        return 0;
    std::memcpy(buffer, bytes.constData(), capacity); // a string item's NUL is included
    return capacity;
}

QString readProfileString(ProfileHandle profile, const char *application, const char *key, std::size_t capacity)
{
    std::string buffer(capacity, '\0');
    buffer.resize(readProfileItem(profile, application, key, buffer.data(), capacity, true));
    return QString::fromStdString(buffer);
}

bool writeProfileString(ProfileHandle profile, const char *application, const char *key, const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    return writeProfileItem(profile, application, key, bytes.constData(), 0);
}

bool readProfileFlag(ProfileHandle profile, const char *application, const char *key, bool fallback)
{
    unsigned char byte = 0;
    if (readProfileItem(profile, application, key, &byte, 1, false) != 1)
        return fallback;
    return byte != 0;
}

bool writeProfileFlag(ProfileHandle profile, const char *application, const char *key, bool on)
{
    const unsigned char byte = on ? 1 : 0;
    return writeProfileItem(profile, application, key, &byte, 1);
}
