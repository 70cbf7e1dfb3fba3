#include "app/run/conversion.h"

#include "app/core/messages.h"

#include <QWidget>

namespace conversion {

void beginConversion(QWidget *client)
{
    advanceConversion(kStartMarker, 0, client);
}

void advanceConversion(std::intptr_t, int, QWidget *client)
{
    postCommand(client, msg::runFinishedCommand);
}

void stopConversion() {}

} // namespace conversion
