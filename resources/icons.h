#pragma once

#include <QIcon>

// The program's icons by resource id: 1 the program icon, 1000 to 1009 the
// list and button icons. A null icon for an unknown id.
QIcon resourceIcon(int resourceId);
