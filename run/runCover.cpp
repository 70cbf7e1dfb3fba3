/*
 * Holds one checked picture in memory for the run and puts it into the made files. reset must come
 * before addTo, since without a picture that passed the check addTo does nothing. The first addTo
 * with a picture also writes it beside the target, and later calls only embed.
 */
#include "run/runCover.h"

#include "core/report.h"
#include "cover/coverImage.h"

#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>

namespace conversion {

void RunCover::reset(const std::string &image)
{
    cover_.reset();
    written_ = false;
    fileName_.clear();
    const std::optional<cover::CoverImage> checked =
        cover::checkCoverImage(QByteArrayView(image.data(), qsizetype(image.size())));
    if (!checked)
        return;
    FrontCover front;
    front.bytes = image;
    front.mimeType = cover::mimeTypeOf(checked->type);
    front.width = checked->width;
    front.height = checked->height;
    front.depth = checked->depth;
    cover_ = std::move(front);
    fileName_ = cover::coverFileNameOf(checked->type).toStdString();
}

void RunCover::addTo(const std::string &path, const std::string &target, AudioFormat format, bool id3v2)
{
    // With a cover set, fileName_ is set too, so writeBeside can rely on both.
    if (!cover_)
        return;
    if (format != AudioFormat::mp3 || id3v2) {
        const TagWriteResult result = writeFrontCover(path, format, *cover_);
        if (!result.ok)
            showError(report::text(result.error));
    }
    if (!written_)
        writeBeside(target);
}

void RunCover::writeBeside(const std::string &target)
{
    // Set before anything can fail, so a failed write is reported once and not tried again for
    // each file.
    written_ = true;
    // "/out/a.mp3" gives "/out/cover.jpg"; a target without "/" gives a name in the current
    // directory.
    const std::size_t slash = target.rfind('/');
    const QString name =
        QString::fromStdString((slash == std::string::npos ? std::string() : target.substr(0, slash + 1)) + fileName_);
    // A picture the user keeps there stays.
    if (QFile::exists(name))
        return;
    QSaveFile file(name);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(cover_->bytes.data(), qint64(cover_->bytes.size())) != qint64(cover_->bytes.size()) ||
        !file.commit())
        showError(QCoreApplication::translate("ConversionJob", "Could not write %1: %2")
                      .arg(name, file.errorString()));
}

} // namespace conversion
