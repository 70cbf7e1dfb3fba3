#pragma once

#include "app/run/conversionJob.h"
#include "app/runDirectories.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class ListWidget;
struct ToolLists;

namespace cd {
class CdPage;
}
namespace tools {
class Mp3Page;
}
namespace wav {
class WavPage;
}

// The pages Convert reads; a page that is missing gives nothing.
struct ConversionPages {
    cd::CdPage *cd = nullptr;
    wav::WavPage *wav = nullptr;
    tools::Mp3Page *mp3 = nullptr;
};

// Convert and Stop of the main window: copies the pages into the run's
// settings and gives the run its view of the track list and the WAV list.
class ConversionControl final {
public:
    // pages gives the window's pages at each Convert and each step of the run.
    ConversionControl(Launcher &launcher, const ToolLists &tools, std::function<ConversionPages()> pages);
    ConversionControl(const ConversionControl &) = delete;
    ConversionControl &operator=(const ConversionControl &) = delete;

    // Convert: Convert is already disabled and Stop enabled.
    void begin();
    // Stop.
    void stop() { job_.stop(); }

    conversion::ConversionJob &job() { return job_; }
    bool programsRunning() const { return job_.programsRunning(); }

private:
    class PageEnvironment;

    const ToolLists &tools_;
    std::function<ConversionPages()> pages_;
    std::unique_ptr<conversion::RunEnvironment> environment_;
    conversion::ConversionJob job_;
    RunDirectories directories_;
};

// What Convert takes from the MP3 page, the CD page and the two lists. An id
// of the encoder or grabber box that names no entry of tools is reported.
conversion::ConversionSettings settingsFromPages(const ConversionPages &pages, const ToolLists &tools);

// The texts of all records of a list, in item order.
std::vector<std::string> recordTexts(const ListWidget &list);
