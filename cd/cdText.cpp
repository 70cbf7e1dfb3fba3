#include "cd/cdText.h"

#include "cd/cdDrive.h"

#include <cdio/cdio.h>
#include <cdio/cdtext.h>
// After cdio.h, which it needs.
#include <QByteArray>
#include <QString>
#include <QStringDecoder>

namespace {

bool isUtf8(QByteArrayView bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder(bytes);
    Q_UNUSED(text);
    return !decoder.hasError();
}

// A cue sheet (or cdrdao .toc) says nothing of its character set, and libcdio
// reads its texts as ISO-8859-1, the CD-Text default; today's sheets are as
// often UTF-8 ("Die Ärzte" would come out as "Die Ã\u0084rzte"). So a text
// whose bytes in the file are valid UTF-8 is taken as UTF-8, any other as
// ISO-8859-1.
std::string sheetText(const char *value)
{
    const QByteArray given(value);
    if (!isUtf8(given)) // libcdio passed the file's bytes on as they were
        return QString::fromLatin1(given).toStdString();
    const QString read = QString::fromUtf8(given);
    for (const QChar c : read)
        if (c.unicode() > 0xFF) // not from ISO-8859-1: take it as it is
            return given.toStdString();
    const QByteArray bytes = read.toLatin1(); // the file's own bytes
    return isUtf8(bytes) ? bytes.toStdString() : given.toStdString();
}

std::string field(const cdtext_t *cdtext, cdtext_field_t key, track_t track, bool fromSheet)
{
    const char *value = cdtext_get_const(cdtext, key, track);
    if (!value)
        return {};
    return fromSheet ? sheetText(value) : std::string(value);
}

} // namespace

const CdText::Track *CdText::track(int number) const
{
    for (const Track &entry : tracks)
        if (entry.number == number)
            return &entry;
    return nullptr;
}

std::optional<CdText> readCdText(const DiscToc &toc)
{
    if (!toc.openFlag || !toc.deviceHandle)
        return std::nullopt;
    CdIo_t *cdio = toc.deviceHandle;
    // Owned by the handle; it goes with it.
    const cdtext_t *cdtext = cdio_get_cdtext(cdio);
    if (!cdtext)
        return std::nullopt;
    // A disc's CD-Text names its character set, and libcdio converts it.
    const driver_id_t driver = cdio_get_driver_id(cdio);
    const bool fromSheet = driver == DRIVER_BINCUE || driver == DRIVER_CDRDAO;
    CdText text;
    text.title = field(cdtext, CDTEXT_FIELD_TITLE, 0, fromSheet);
    text.performer = field(cdtext, CDTEXT_FIELD_PERFORMER, 0, fromSheet);
    bool any = !text.title.empty() || !text.performer.empty();
    const track_t first = cdio_get_first_track_num(cdio);
    const track_t count = cdio_get_num_tracks(cdio);
    if (first != CDIO_INVALID_TRACK && count != CDIO_INVALID_TRACK) {
        for (int number = first; number < first + count; ++number) {
            CdText::Track track;
            track.number = number;
            track.title = field(cdtext, CDTEXT_FIELD_TITLE, track_t(number), fromSheet);
            track.performer = field(cdtext, CDTEXT_FIELD_PERFORMER, track_t(number), fromSheet);
            any = any || !track.title.empty() || !track.performer.empty();
            text.tracks.push_back(std::move(track));
        }
    }
    if (!any)
        return std::nullopt;
    return text;
}

std::optional<CdText> readCdTextOfDrive(const std::string &deviceName)
{
    DiscToc toc;
    if (!openDrive(toc, deviceName))
        return std::nullopt;
    std::optional<CdText> text = readCdText(toc);
    closeDrive(toc);
    return text;
}
