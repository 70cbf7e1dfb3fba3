/*
 * Swaps the front cover of an audio file by giving retagFile callbacks that edit the tags once it
 * has opened them. An MP3 file goes through editId3v2, a FLAC file through its own picture blocks,
 * the Ogg formats through their Vorbis comment. Each path removes the old front covers before it
 * adds the new one. The callbacks capture the cover by reference, which holds because retagFile
 * runs them before it returns.
 */
#include "tags/pictureTags.h"

#include "tags/retagFile.h"

#include <taglib/attachedpictureframe.h>
#include <taglib/flacfile.h>
#include <taglib/flacpicture.h>
#include <taglib/id3v2tag.h>
#include <taglib/xiphcomment.h>

#include <vector>

namespace {

using TagLib::ByteVector;
using TagLib::String;

// The length is passed explicitly, so NUL bytes inside the image data do not cut it short.
ByteVector bytesOf(const std::string &bytes)
{
    return ByteVector(bytes.data(), unsigned(bytes.size()));
}

// Returns a bare pointer; the addPicture call it is passed to takes ownership.
TagLib::FLAC::Picture *flacPicture(const FrontCover &cover)
{
    auto *picture = new TagLib::FLAC::Picture;
    picture->setType(TagLib::FLAC::Picture::FrontCover);
    picture->setMimeType(String(cover.mimeType));
    picture->setData(bytesOf(cover.bytes));
    picture->setWidth(int(cover.width));
    picture->setHeight(int(cover.height));
    picture->setColorDepth(int(cover.depth));
    return picture;
}

// Serves both a FLAC file and a Vorbis comment, which offer the same two picture calls.
template <class Owner> void removeFrontCovers(Owner &owner)
{
    std::vector<TagLib::FLAC::Picture *> doomed;
    for (TagLib::FLAC::Picture *picture : owner.pictureList())
        if (picture->type() == TagLib::FLAC::Picture::FrontCover)
            doomed.push_back(picture);
    // With true the owner also deletes the picture object.
    for (TagLib::FLAC::Picture *picture : doomed)
        owner.removePicture(picture, true);
}

void editId3v2(TagLib::ID3v2::Tag &tag, const FrontCover &cover)
{
    // Collected first, because removeFrame changes the list this loop walks.
    std::vector<TagLib::ID3v2::Frame *> doomed;
    for (TagLib::ID3v2::Frame *frame : tag.frameList("APIC"))
        if (auto *picture = dynamic_cast<TagLib::ID3v2::AttachedPictureFrame *>(frame);
            picture && picture->type() == TagLib::ID3v2::AttachedPictureFrame::FrontCover)
            doomed.push_back(frame);
    for (TagLib::ID3v2::Frame *frame : doomed)
        tag.removeFrame(frame, true);
    auto *frame = new TagLib::ID3v2::AttachedPictureFrame;
    frame->setTextEncoding(String::Latin1);
    frame->setType(TagLib::ID3v2::AttachedPictureFrame::FrontCover);
    frame->setMimeType(String(cover.mimeType));
    frame->setPicture(bytesOf(cover.bytes));
    tag.addFrame(frame);
}

} // namespace

TagWriteResult writeFrontCover(const std::string &path, AudioFormat format, const FrontCover &cover)
{
    RetagEdits edits;
    edits.id3v2 = [&](TagLib::ID3v2::Tag &tag) { editId3v2(tag, cover); };
    if (format == AudioFormat::flac) {
        edits.flacFile = [&](TagLib::FLAC::File &file) {
            removeFrontCovers(file);
            file.addPicture(flacPicture(cover));
        };
    } else {
        edits.vorbisComment = [&](TagLib::Ogg::XiphComment &comment, AudioFormat) {
            removeFrontCovers(comment);
            comment.addPicture(flacPicture(cover));
        };
    }
    return retagFile(path, format, edits);
}
