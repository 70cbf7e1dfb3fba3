#pragma once

#include <QString>
#include <cstddef>
#include <memory>

class QSettings;

// The settings profile "QUENDRIL.INI": applications (INI groups) holding keys,
// each a string item or a binary item of an exact size. Nobody keeps the
// profile open: every load or save opens it, reads or writes, and closes it,
// which writes the file at once.
inline constexpr const char *kProfileName = "QUENDRIL.INI";

struct Profile;
using ProfileHandle = Profile *;

// nullptr when the file cannot be read or created, or holds no valid profile.
ProfileHandle openProfile(const QString &fileName);
void closeProfile(ProfileHandle profile);

// length != 0: binary item of that length; length 0: the NUL-terminated
// string in data, or, when it is empty or data is null, the key is deleted.
bool writeProfileItem(ProfileHandle profile, const char *application, const char *key, const void *data,
                      std::size_t length);

// Size in bytes of the stored item (a string counts its terminating NUL);
// 0 when there is none.
std::size_t queryProfileSize(ProfileHandle profile, const char *application, const char *key);

// As string: copies at most capacity bytes including the NUL, returns the
// length without it; a missing key gives "" and 0. As binary: succeeds only
// when the stored size equals capacity; returns the size, or 0 and leaves the
// buffer untouched.
std::size_t readProfileItem(ProfileHandle profile, const char *application, const char *key, void *buffer,
                            std::size_t capacity, bool asString);

// Convenience wrappers for the pages' load and save.
QString readProfileString(ProfileHandle profile, const char *application, const char *key, std::size_t capacity);
bool writeProfileString(ProfileHandle profile, const char *application, const char *key, const QString &text);
// A one-byte check box item; fallback when missing or of another size.
bool readProfileFlag(ProfileHandle profile, const char *application, const char *key, bool fallback);
bool writeProfileFlag(ProfileHandle profile, const char *application, const char *key, bool on);

// RAII form for a load or a save.
class ProfileSession final {
public:
    explicit ProfileSession(const QString &fileName = QString::fromLatin1(kProfileName))
        : handle_(openProfile(fileName))
    {
    }
    ~ProfileSession() { closeProfile(handle_); }
    ProfileSession(const ProfileSession &) = delete;
    ProfileSession &operator=(const ProfileSession &) = delete;

    explicit operator bool() const { return handle_ != nullptr; }
    ProfileHandle get() const { return handle_; }

private:
    ProfileHandle handle_;
};
