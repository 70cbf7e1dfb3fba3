#pragma once

#include "tools/toolLists.h"

class PageDialog;
class QWidget;

// Builds a notebook page's dialog and gives it its page's behaviour (the
// About page has none). The CD and MP3 pages fill their grabber and encoder
// boxes from tools when they are initialised (tools must live until then);
// without tools their boxes stay empty. nullptr for an unknown dialog id.
PageDialog *loadPageDialog(int dialogId, QWidget *parent, const ToolLists &tools = noToolLists());
