// Writes the program icon into a hicolor icon theme folder:
//   makeIcons DIR
// gives DIR/SIZExSIZE/apps/quendril.png for every size desktops ask for and
// DIR/scalable/apps/quendril.svg.

#include "ui/dialogs/icons.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <cstdio>

namespace {

constexpr int kSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};

// The program's icon, drawn at each size.
QImage programIcon(int size)
{
    return drawResourceIcon(1, size);
}

bool writePng(const QString &dir, int size)
{
    const QString folder = QStringLiteral("%1/%2x%2/apps").arg(dir).arg(size);
    return QDir().mkpath(folder) && programIcon(size).save(folder + QStringLiteral("/quendril.png"), "PNG");
}

// The scalable icon holds the largest picture, on the 48-unit grid the icon is
// drawn on.
bool writeSvg(const QString &dir)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!programIcon(256).save(&buffer, "PNG"))
        return false;
    const QString folder = dir + QStringLiteral("/scalable/apps");
    QFile file(folder + QStringLiteral("/quendril.svg"));
    if (!QDir().mkpath(folder) || !file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    file.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
               "width=\"48\" height=\"48\" viewBox=\"0 0 48 48\">\n"
               "  <title>QUENDRIL</title>\n"
               "  <image width=\"48\" height=\"48\" xlink:href=\"data:image/png;base64,");
    file.write(png.toBase64());
    file.write("\"/>\n</svg>\n");
    return file.flush();
}

} // namespace

int main(int argc, char **argv)
{
    const QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: makeIcons DIR\n");
        return 2;
    }
    const QString dir = QString::fromLocal8Bit(argv[1]);
    for (const int size : kSizes) {
        if (!writePng(dir, size)) {
            std::fprintf(stderr, "makeIcons: cannot write the %d pixel icon into %s\n", size, argv[1]);
            return 1;
        }
    }
    if (!writeSvg(dir)) {
        std::fprintf(stderr, "makeIcons: cannot write the scalable icon into %s\n", argv[1]);
        return 1;
    }
    return 0;
}
