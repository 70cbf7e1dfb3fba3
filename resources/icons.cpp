/*
 * Answers every id with a null QIcon, which draws nothing.
 */
#include "resources/icons.h"

QIcon resourceIcon(int)
{
    return QIcon();
}
