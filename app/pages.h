#pragma once

#include <functional>

class CddbJobs;
class PageDialog;
class QWidget;

// Builds a notebook page's dialog and gives it its page's behaviour (the
// About page has none). Refresh and Update of pages built here do nothing:
// pageFactory builds pages linked to the jobs. nullptr for an unknown
// dialog id.
PageDialog *loadPageDialog(int dialogId, QWidget *parent);

// The page factory of a main window whose pages work with jobs: the CD page
// takes the CDDB page's settings from the CDDB page built by the same
// factory.
std::function<PageDialog *(int dialogId, QWidget *parent)> pageFactory(CddbJobs &jobs);
