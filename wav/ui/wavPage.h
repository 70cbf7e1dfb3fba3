#pragma once

#include "ui/lists/listWidget.h"
#include "ui/pages/pageDialog.h"
#include "wav/wavInfo.h"

#include <memory>

class WavFileChooser;

// The WAV page (dialog 300): the list of WAV files to encode, each shown
// with its format, size, playing time and estimated MP3 size. The list and
// its view are kept in the profile under "WAV".

// A record of the WAV list: the list's header (text = the file's path, the
// icon) followed by the file's own fields.
using WavRecord = RecordWith<WavInfo>;

inline constexpr int kWavListId = 32776;

namespace wavcmd {
inline constexpr int addFiles = 401;
inline constexpr int deleteFiles = 501;
} // namespace wavcmd

// The page's behaviour, asking the system's file dialog for files to add.
std::unique_ptr<PageProcedure> makeWavPage();
// The same with another chooser in place of the file dialog.
std::unique_ptr<PageProcedure> makeWavPage(std::unique_ptr<WavFileChooser> chooser);
