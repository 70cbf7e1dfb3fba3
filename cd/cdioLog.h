#pragma once

// Routes libcdio's log: its default handler ends the process on an error
// (a directory opened as an image is enough), and its warnings are noise
// beside the program's own reports. Errors go to standard error, the rest
// is dropped. Safe to call more than once, from any thread.
void installCdioLogHandler();
