#pragma once

#include "app/run/conversionJob.h"

#include <string>
#include <vector>

class ListWidget;
struct ToolLists;

// Convert and Stop of the main window: copies the pages into the run's
// settings and gives the run its view of the track list and the WAV list.
class ConversionControl final {
public:
    ConversionControl(Launcher &launcher, const ToolLists &tools);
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
    std::unique_ptr<conversion::RunEnvironment> environment_;
    conversion::ConversionJob job_;
};

// What Convert takes from the MP3 page, the CD page and the two lists. An id
// of the encoder or grabber box that names no entry of tools is reported.
conversion::ConversionSettings settingsFromPages(const ToolLists &tools);

// The texts of all records of a list, in item order.
std::vector<std::string> recordTexts(const ListWidget &list);
