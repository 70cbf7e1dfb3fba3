#include "app/commandLine.h"

#include "app/translations.h"
#include "core/version.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QUrl>
#include <cstdio>

namespace {

void describe(QCommandLineParser &parser)
{
    parser.setApplicationDescription(
        QCoreApplication::translate("commandLine",
                                    "Converts audio CD tracks and WAV files into MP3 files with ID3v2.4 and ID3v1 "
                                    "tags, FLAC files, and Ogg Vorbis and Opus files with Vorbis comments, with the "
                                    "grabbers and encoders of quendril.cfg. Discs are named from MusicBrainz, CDDB "
                                    "or their CD-Text. Qt's options (-platform, -style, ...) are taken as well."));
    // One dash or two, as Qt's own options are written.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    // Not Qt's help option: its --help-all would list Qt's options only once
    // the window system is up.
    parser.addOption(
        QCommandLineOption({QStringLiteral("h"), QStringLiteral("help")},
                           QCoreApplication::translate("commandLine", "Displays help on commandline options.")));
    parser.addVersionOption();
    parser.addOption(QCommandLineOption(
        QStringLiteral("trace"),
        QCoreApplication::translate("commandLine",
                                    "Copies every exchange with CDDB and MusicBrainz servers to standard output.")));
    parser.addOption(QCommandLineOption(
        QStringLiteral("no-local-files"),
        QCoreApplication::translate("commandLine",
                                    "Uses no quendril.cfg and no QUENDRIL.INI of the current directory, only "
                                    "those of ~/.config/quendril and the installed tool file (the menu entry "
                                    "starts the program so).")));
    parser.addPositionalArgument(
        QStringLiteral("files"),
        QCoreApplication::translate("commandLine",
                                    "WAV files to add to the WAV list (paths or file: URIs); an audio CD (a device "
                                    "such as /dev/sr0, a cdda:// URI, the folder gvfs mounts it on) or a disc "
                                    "image (.cue, .toc, .nrg) to read on the CD page."),
        QStringLiteral("[FILE.wav | DEVICE | IMAGE.cue ...]"));
}

// The options QApplication takes itself, so that the command line can be
// checked before there is one (and a display for it). Hidden: --help is
// about the program's own.
void knowQtOptions(QCommandLineParser &parser)
{
    static constexpr const char *kWithValue[] = {
        "platform",   "platformpluginpath", "platformtheme", "plugin",  "qwindowgeometry", "geometry", "qwindowtitle",
        "title",      "qwindowicon",        "icon",          "session", "display",         "name",     "style",
        "stylesheet", "qmljsdebugger"};
    static constexpr const char *kFlags[] = {"reverse", "testability", "nograb", "dograb", "widgetcount", "sync"};
    for (const char *name : kWithValue) {
        QCommandLineOption option(QString::fromLatin1(name), QString(), QStringLiteral("value"));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
    for (const char *name : kFlags) {
        QCommandLineOption option(QString::fromLatin1(name));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
}

// An unknown option: the error and the usage on standard error, exit code 1.
int refuse(const QCommandLineParser &parser)
{
    std::fprintf(stderr, "%s\n\n%s", qPrintable(parser.errorText()), qPrintable(parser.helpText()));
    return 1;
}

// "cdda://sr0", "cdda://dev/sr0", "cdda:///dev/sr0/" (GIO and KDE name an
// audio CD so): the device. Empty when the argument is none of these.
QString deviceOfCddaUri(const QString &argument)
{
    static const QLatin1String kScheme("cdda://");
    if (!argument.startsWith(kScheme, Qt::CaseInsensitive))
        return QString();
    QString rest = QUrl::fromPercentEncoding(argument.mid(kScheme.size()).toUtf8());
    while (rest.startsWith(QLatin1Char('/')))
        rest.remove(0, 1);
    while (rest.endsWith(QLatin1Char('/')))
        rest.chop(1);
    if (rest.isEmpty())
        return QString();
    return rest.startsWith(QLatin1String("dev/")) ? QLatin1Char('/') + rest : QStringLiteral("/dev/") + rest;
}

// The folder gvfs mounts an audio CD on, ".../gvfs/cdda:host=sr0": the device.
QString deviceOfGvfsMount(const QString &path)
{
    static const QLatin1String kPrefix("cdda:host=");
    const QString name = QFileInfo(QDir::cleanPath(path)).fileName();
    if (!name.startsWith(kPrefix) || name.size() == kPrefix.size())
        return QString();
    return QStringLiteral("/dev/") + QUrl::fromPercentEncoding(name.mid(kPrefix.size()).toUtf8());
}

// A disc image libcdio opens (a cue sheet, a cdrdao .toc, a Nero .nrg): the
// drive of the CD page, not a file for the WAV list.
bool isDiscImage(const QString &path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    return suffix == QLatin1String("cue") || suffix == QLatin1String("toc") || suffix == QLatin1String("nrg");
}

} // namespace

std::optional<int> answerCommandLine(int argc, char **argv)
{
    // A core application only, for the parser's texts: no display is needed.
    int count = argc;
    const QCoreApplication app(count, argv);
    QCoreApplication::setApplicationName(QStringLiteral("QUENDRIL"));
    QCoreApplication::setApplicationVersion(QString::fromLatin1(version::kProgram));
    // The help in the user's language, as the window will be.
    installTranslations();
    QCommandLineParser parser;
    describe(parser);
    // Options of Qt's are not known yet; they are checked later.
    parser.parse(QCoreApplication::arguments());
    if (parser.isSet(QStringLiteral("help"))) {
        std::fputs(qPrintable(parser.helpText()), stdout);
        return 0;
    }
    if (parser.isSet(QStringLiteral("version"))) {
        std::printf("%s %s\n", qPrintable(QCoreApplication::applicationName()),
                    qPrintable(QCoreApplication::applicationVersion()));
        return 0;
    }
    // An unknown option is told without a display as well; Qt's own are
    // left to the application object.
    QCommandLineParser checked;
    describe(checked);
    knowQtOptions(checked);
    if (!checked.parse(QCoreApplication::arguments()))
        return refuse(checked);
    return std::nullopt;
}

CommandLineInputs inputsOf(const QStringList &arguments)
{
    QCommandLineParser parser;
    describe(parser);
    parser.parse(arguments);
    CommandLineInputs inputs;
    for (const QString &argument : parser.positionalArguments()) {
        QString path = argument;
        if (const QUrl url(argument); url.isLocalFile())
            path = url.toLocalFile();
        QString device = deviceOfCddaUri(argument);
        if (device.isEmpty() && QDir::cleanPath(QFileInfo(path).absoluteFilePath()).startsWith(QLatin1String("/dev/")))
            device = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
        if (device.isEmpty())
            device = deviceOfGvfsMount(path);
        if (device.isEmpty() && isDiscImage(path))
            device = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
        if (!device.isEmpty())
            inputs.drive = device;
        else
            inputs.files << path;
    }
    return inputs;
}

std::optional<int> checkCommandLine(const QStringList &arguments)
{
    QCommandLineParser parser;
    describe(parser);
    if (parser.parse(arguments))
        return std::nullopt;
    return refuse(parser);
}

bool traceRequested(const QStringList &arguments)
{
    if (qEnvironmentVariable("QUENDRIL_TRACE") == QLatin1String("1"))
        return true;
    QCommandLineParser parser;
    describe(parser);
    return parser.parse(arguments) && parser.isSet(QStringLiteral("trace"));
}

bool localFilesRequested(const QStringList &arguments)
{
    QCommandLineParser parser;
    describe(parser);
    return !(parser.parse(arguments) && parser.isSet(QStringLiteral("no-local-files")));
}
