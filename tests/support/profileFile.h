#pragma once

// A profile file of a test's own, written from a text and read back as text.
#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

class ProfileFile {
public:
    QString path() const { return dir_.filePath(QStringLiteral("QUENDRIL.INI")); }

    void write(const QByteArray &text) const
    {
        QFile out(path());
        if (out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            out.write(text);
    }

    QByteArray text() const
    {
        QFile in(path());
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    }

private:
    QTemporaryDir dir_;
};
