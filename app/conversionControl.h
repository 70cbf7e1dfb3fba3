#pragma once

#include "app/replaceQuestion.h"
#include "app/runDirectories.h"
#include "run/conversionJob.h"
#include "tools/progressTally.h"

#include <QElapsedTimer>
#include <QString>
#include <QTimer>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct ToolLists;

namespace cd {
class CdPage;
}
namespace tools {
class Mp3Page;
}
namespace cddb {
class CddbPage;
}
namespace wav {
class WavPage;
}

// The pages Convert reads; a page that is missing gives nothing.
struct ConversionPages {
    cd::CdPage *cd = nullptr;
    wav::WavPage *wav = nullptr;
    tools::Mp3Page *mp3 = nullptr;
    // The CDDB page: its proxy, e-mail address and AccurateRip server.
    cddb::CddbPage *cddb = nullptr;
};

// Convert and Stop of the main window: copies the pages into the run's
// settings and gives the run its view of the track list and the WAV list.
class ConversionControl final {
public:
    // pages gives the window's pages at each Convert and each step of the run.
    ConversionControl(Launcher &launcher, const ToolLists &tools, std::function<ConversionPages()> pages);
    ConversionControl(const ConversionControl &) = delete;
    ConversionControl &operator=(const ConversionControl &) = delete;
    ~ConversionControl();

    // Convert: Convert is already disabled and Stop enabled. False when no
    // run began (the reason is reported): job's finished does not follow.
    bool begin();
    // Stop.
    void stop() { job_.stop(); }
    // The window closes: stops the run, lets its programs end (up to
    // waitMs, handling their ends) and removes what they leave unfinished
    // and the run's temporary folder.
    void endForClose(int waitMs = kCloseWaitMs);
    // A terminated program gets SIGKILL 2 s after SIGTERM.
    static constexpr int kCloseWaitMs = 5000;

    conversion::ConversionJob &job() { return job_; }
    // What asks before a run replaces existing files or numbers clashing
    // names; the program's own is a message box.
    void setReplaceQuestion(std::unique_ptr<ReplaceQuestion> question) { question_ = std::move(question); }
    bool programsRunning() const { return job_.programsRunning(); }

    // How far the run has come, for the bar; nowMs is the tally's clock.
    const ProgressTally &tally() const { return tally_; }
    std::int64_t nowMs() const { return clock_.isValid() ? clock_.elapsed() : 0; }
    // Told when the tally changed, and twice a second while a run goes on.
    void setProgressListener(std::function<void()> listener) { listener_ = std::move(listener); }

    // What the lists' Progress column shows for a file's step; tick turns
    // the dots after a step whose tool tells no percentage.
    static QString stepText(conversion::FileStep step, int value, int tick = 0);

private:
    class PageEnvironment;

    void filesListed(const std::vector<conversion::RunFile> &files);
    void fileChanged(const conversion::RunFile &file, conversion::FileStep step, int value);
    void showText(const conversion::RunFile &file, const QString &text);
    void tick();
    void tellListener();
    bool askBeforeReplacing(conversion::ConversionSettings &settings);

    struct Busy {
        conversion::RunFile file;
        conversion::FileStep step;
    };

    const ToolLists &tools_;
    std::function<ConversionPages()> pages_;
    std::unique_ptr<conversion::RunEnvironment> environment_;
    std::unique_ptr<ReplaceQuestion> question_;
    conversion::ConversionJob job_;
    ProgressTally tally_;
    QElapsedTimer clock_;
    QTimer ticker_;
    int ticks_ = 0;
    std::map<std::size_t, Busy> busy_; // files whose tool has told no percentage yet
    std::function<void()> listener_;
    // The links through which the grabber reads a cue sheet's own data file
    // (cd/cdDrive.h); kept until the next Convert or the window's close.
    std::string imageLinks_;
};

// What Convert takes from the MP3 page, the CD page and the two lists. An id
// of the encoder box that names no entry of tools is reported and gives
// nothing, as does one of the grabber box while tracks are selected; with no
// track selected such a grabber is reported and the WAV list still encoded.
std::optional<conversion::ConversionSettings> settingsFromPages(const ConversionPages &pages, const ToolLists &tools);
