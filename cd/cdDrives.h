#pragma once

#include <string>
#include <vector>

// The CD-ROM devices libcdio finds (such as /dev/sr0), sorted; empty when
// there are none or the system cannot be asked.
std::vector<std::string> listCdDrives();
