#pragma once

#include <QIcon>
#include <QImage>

// The program's icons by resource id: 1 the program icon, 1000 to 1009 the
// list and button icons. A null icon for an unknown id.
QIcon resourceIcon(int resourceId);

// The icon drawn afresh at size x size pixels, sharp at any size (the
// installed program icons up to 256 pixels); a null image for an unknown id.
QImage drawResourceIcon(int resourceId, int size);
