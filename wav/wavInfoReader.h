#pragma once

#include "wav/wavInfo.h"

#include <QThreadPool>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QObject;

namespace wav {

// Reads the headers of many files (the stored WAV list at start-up) away from
// the main thread, once the program's next frame has been painted, so the
// window is painted before they are read. Files are read in order on one
// thread of wavInfoPool(); what was read comes back on the context's thread
// in slices, the first small so the rows on screen fill at once. A reader destroyed (or its context) stops after the file at hand,
// and nothing read after that is handed back.
class WavInfoReader {
public:
    using Slice = std::function<void(std::vector<WavInfo> infos)>;

    // slice runs on the context's thread with each slice, in list order; every
    // WavInfo has its path.
    WavInfoReader(QObject *context, Slice slice);
    ~WavInfoReader();
    WavInfoReader(const WavInfoReader &) = delete;
    WavInfoReader &operator=(const WavInfoReader &) = delete;

    // Reads the files' headers (readWavInfo) after any read asked for
    // before, once the next frame is painted (or half a second has passed
    // without one).
    void read(std::vector<std::string> paths);

private:
    struct Shared;
    class Gate;
    void start(std::vector<std::string> paths);

    std::shared_ptr<Shared> shared_;
    std::unique_ptr<Gate> gate_; // while reads wait for the frame
    std::vector<std::vector<std::string>> waiting_;
};

// The one thread the headers are read on, so a disk is read in list order and
// a file that does not answer (a dead network mount) holds only this.
QThreadPool &wavInfoPool();

} // namespace wav
