#include "app/application.h"

#include <QApplication>
#include <QWidget>

int runQuendril(int argc, char **argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("QUENDRIL"));
    window.show();
    return app.exec();
}
