/*
 * Opens a file with the TagLib class for its format, runs the edits that are set, and saves. Each
 * format passes the same gates in order: opened and valid, writable, edit, save. The edits change
 * only TagLib's objects in memory, so a gate that fails before the save leaves the file untouched.
 * An edit that does not fit the format is skipped without an error.
 */
#include "tags/retagFile.h"

#include <taglib/flacfile.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/opusfile.h>
#include <taglib/vorbisfile.h>
#include <taglib/xiphcomment.h>

#include <QCoreApplication>

namespace {

// The reason is looked up at run time in the context "TagWriter"; callers mark their literals with
// QT_TRANSLATE_NOOP in that same context so that the lookup can find them.
TagWriteResult failure(const std::string &path, const char *why)
{
    return {false, QCoreApplication::translate("TagWriter", "Could not write the tags to %1: %2")
                       .arg(QString::fromStdString(path), QCoreApplication::translate("TagWriter", why))
                       .toStdString()};
}

template <class File> TagWriteResult saved(File &file, const std::string &path)
{
    if (!file.save())
        return failure(path, QT_TRANSLATE_NOOP("TagWriter", "saving failed"));
    return {true, {}};
}

// Shared by Ogg Vorbis and Opus, whose tag() is a Vorbis comment. The text in kind is the failure
// reason when the file is not of the expected type.
template <class File>
TagWriteResult retagOgg(const std::string &path, AudioFormat format, const RetagEdits &edits, const char *kind)
{
    File file(path.c_str(), false);
    if (!file.isOpen() || !file.isValid() || !file.tag())
        return failure(path, kind);
    if (file.readOnly())
        return failure(path, QT_TRANSLATE_NOOP("TagWriter", "the file cannot be written"));
    if (edits.vorbisComment)
        edits.vorbisComment(*file.tag(), format);
    return saved(file, path);
}

} // namespace

TagWriteResult retagFile(const std::string &path, AudioFormat format, const RetagEdits &edits)
{
    switch (format) {
    case AudioFormat::mp3: {
        // The false skips reading the audio properties, which are not needed. A negative first
        // frame offset means that no MPEG frame was found.
        TagLib::MPEG::File file(path.c_str(), false);
        if (!file.isOpen() || !file.isValid() || file.firstFrameOffset() < 0)
            return failure(path, QT_TRANSLATE_NOOP("TagWriter", "not an MP3 file"));
        if (file.readOnly())
            return failure(path, QT_TRANSLATE_NOOP("TagWriter", "the file cannot be written"));
        // With true a missing ID3v2 tag is created, so the pointer can be dereferenced.
        if (edits.id3v2)
            edits.id3v2(*file.ID3v2Tag(true));
        // Saves the ID3v2 tag alone: StripNone keeps the other tags in the file, and
        // DoNotDuplicate stops TagLib from copying values between ID3v1 and ID3v2.
        if (!file.save(TagLib::MPEG::File::ID3v2, TagLib::File::StripNone, TagLib::ID3v2::v4,
                       TagLib::File::DoNotDuplicate))
            return failure(path, QT_TRANSLATE_NOOP("TagWriter", "saving failed"));
        return {true, {}};
    }
    case AudioFormat::flac: {
        TagLib::FLAC::File file(path.c_str(), false);
        if (!file.isOpen() || !file.isValid())
            return failure(path, QT_TRANSLATE_NOOP("TagWriter", "not a FLAC file"));
        if (file.readOnly())
            return failure(path, QT_TRANSLATE_NOOP("TagWriter", "the file cannot be written"));
        if (edits.vorbisComment)
            edits.vorbisComment(*file.xiphComment(true), format);
        if (edits.flacFile)
            edits.flacFile(file);
        return saved(file, path);
    }
    case AudioFormat::oggVorbis:
        return retagOgg<TagLib::Ogg::Vorbis::File>(path, format, edits,
                                                   QT_TRANSLATE_NOOP("TagWriter", "not an Ogg Vorbis file"));
    case AudioFormat::opus:
        return retagOgg<TagLib::Ogg::Opus::File>(path, format, edits,
                                                 QT_TRANSLATE_NOOP("TagWriter", "not an Opus file"));
    }
    // Each case above returns, so only a value outside the enumerators gets here.
    return failure(path, QT_TRANSLATE_NOOP("TagWriter", "unknown format"));
}
