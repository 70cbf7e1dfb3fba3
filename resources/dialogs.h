#pragma once

class PageDialog;
class QWidget;

// Builds the dialog with the given id (100 CD page, 200 MP3 page, 300 WAV page,
// 400 CDDB page, 500 fuzzy-match dialog, 600 About page) with every control
// carrying its id. nullptr for an unknown id.
PageDialog *createDialog(int dialogId, QWidget *parent = nullptr);
