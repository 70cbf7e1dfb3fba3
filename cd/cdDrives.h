#pragma once

#include <string>
#include <vector>

// The CD-ROM devices libcdio finds (such as /dev/sr0), sorted; empty when
// there are none or the system cannot be asked.
// The first call after prefetchCdDrives takes what that found.
std::vector<std::string> listCdDrives();

// Starts listing the drives on a thread of its own, for a program to do
// while it sets up its window (libcdio opens each device it finds).
void prefetchCdDrives();
