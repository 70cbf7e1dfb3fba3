#pragma once

class PageDialog;
class QString;
class QWidget;

// Builds the dialog with the given id (100 CD page, 200 MP3 page, 300 WAV page,
// 400 CDDB page, 500 fuzzy-match dialog, 600 About page) with every control
// carrying its id. nullptr for an unknown id.
PageDialog *createDialog(int dialogId, QWidget *parent = nullptr);

// The About page's line naming the tool definition file in use (control 420);
// an empty path says none was found.
void setAboutToolFile(PageDialog &aboutPage, const QString &path);
