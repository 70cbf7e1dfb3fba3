#pragma once

class PageDialog;
class QWidget;

// Builds a notebook page's dialog and gives it its page's behaviour (the
// About page has none). nullptr for an unknown dialog id.
PageDialog *loadPageDialog(int dialogId, QWidget *parent);
