#include "wav/wavInfoReader.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QObject>
#include <QTimer>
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
    gate_.reset();
    const std::lock_guard lock(shared_->mutex);
    shared_->context = nullptr;
}

// Holds reads back until the next frame the program paints has been painted,
// so that the rows they fill are not handled before it: the first paint of
// any widget starts a zero timer, which runs once that frame is whole. A
// program that paints nothing (no window shown) starts them after a while.
class WavInfoReader::Gate final : public QObject {
public:
    explicit Gate(std::function<void()> open) : open_(std::move(open))
    {
        QCoreApplication::instance()->installEventFilter(this);
        QTimer::singleShot(kMostWaitMs, this, &Gate::openNow);
    }
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !painted_) {
            painted_ = true;
            QTimer::singleShot(0, this, &Gate::openNow);
        }
        return false;
    }

private:
    static constexpr int kMostWaitMs = 500;

    void openNow()
    {
        if (!open_)
            return;
        QCoreApplication::instance()->removeEventFilter(this);
        std::exchange(open_, nullptr)();
    }

    std::function<void()> open_;
    bool painted_ = false;
};

void WavInfoReader::read(std::vector<std::string> paths)
{
    if (paths.empty())
        return;
    if (!QCoreApplication::instance()) {
        start(std::move(paths));
        return;
    }
    waiting_.push_back(std::move(paths));
    if (!gate_) {
        gate_ = std::make_unique<Gate>([this] {
            for (std::vector<std::string> &waiting : waiting_)
                start(std::move(waiting));
            waiting_.clear();
            // Deleted later: this runs inside the gate.
            gate_.release()->deleteLater();
        });
    }
}

void WavInfoReader::start(std::vector<std::string> paths)
{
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
