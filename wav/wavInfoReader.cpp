#include "wav/wavInfoReader.h"

#include <QElapsedTimer>
#include <QObject>
#include <mutex>
#include <utility>

namespace wav {

namespace {

// The first slice fills a screenful of rows; then slices are handed back
// about every 50 ms, so the main thread turns to them a few times a second.
constexpr std::size_t kFirstSlice = 64;
constexpr std::size_t kMostInSlice = 4096;
constexpr qint64 kSliceMs = 50;

} // namespace

struct WavInfoReader::Shared {
    std::mutex mutex;
    QObject *context = nullptr; // null once the reader is gone
    Slice slice;

    bool stopped()
    {
        const std::lock_guard lock(mutex);
        return context == nullptr;
    }
};

namespace {

// Posted while the lock is held, so the context cannot go meanwhile (the
// reader, a part of it, clears it first); a posted call whose context is gone
// is dropped, and one that runs after the reader went does nothing.
template <typename Shared> void handBack(const std::shared_ptr<Shared> &shared, std::vector<WavInfo> infos)
{
    const std::lock_guard lock(shared->mutex);
    if (!shared->context)
        return;
    QMetaObject::invokeMethod(
        shared->context,
        [shared, infos = std::move(infos)]() mutable {
            if (!shared->stopped())
                shared->slice(std::move(infos));
        },
        Qt::QueuedConnection);
}

} // namespace

WavInfoReader::WavInfoReader(QObject *context, Slice slice) : shared_(std::make_shared<Shared>())
{
    shared_->context = context;
    shared_->slice = std::move(slice);
}

WavInfoReader::~WavInfoReader()
{
    const std::lock_guard lock(shared_->mutex);
    shared_->context = nullptr;
}

void WavInfoReader::read(std::vector<std::string> paths)
{
    if (paths.empty())
        return;
    wavInfoPool().start([shared = shared_, paths = std::move(paths)] {
        std::vector<WavInfo> infos;
        std::size_t wanted = kFirstSlice;
        QElapsedTimer sinceSlice;
        sinceSlice.start();
        for (const std::string &path : paths) {
            if (shared->stopped())
                return;
            infos.push_back(readWavInfo(path));
            infos.back().path = path;
            if (infos.size() >= wanted || (infos.size() >= kFirstSlice && sinceSlice.elapsed() >= kSliceMs)) {
                handBack(shared, std::exchange(infos, {}));
                wanted = kMostInSlice;
                sinceSlice.restart();
            }
        }
        if (!infos.empty())
            handBack(shared, std::move(infos));
    });
}

QThreadPool &wavInfoPool()
{
    static QThreadPool *pool = [] {
        auto *made = new QThreadPool; // never destroyed: a read that hangs must not hold the exit
        made->setMaxThreadCount(1);
        return made;
    }();
    return *pool;
}

} // namespace wav
