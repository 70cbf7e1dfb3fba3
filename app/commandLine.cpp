#include "app/commandLine.h"

#include "app/translations.h"
#include "core/version.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <cstdio>

namespace {

void describe(QCommandLineParser &parser)
{
    parser.setApplicationDescription(
        QCoreApplication::translate("commandLine", "Converts audio CD tracks and WAV files into tagged MP3 files "
                                                   "with the grabbers and encoders of quendril.cfg."));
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
        QCoreApplication::translate("commandLine", "Copies every CDDB exchange to standard output.")));
    parser.addPositionalArgument(QStringLiteral("files"),
                                 QCoreApplication::translate("commandLine", "WAV files to add to the WAV list."),
                                 QStringLiteral("[FILE.wav...]"));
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
    return std::nullopt;
}

QStringList filesOf(const QStringList &arguments)
{
    QCommandLineParser parser;
    describe(parser);
    parser.parse(arguments);
    return parser.positionalArguments();
}

std::optional<int> checkCommandLine(const QStringList &arguments)
{
    QCommandLineParser parser;
    describe(parser);
    if (parser.parse(arguments))
        return std::nullopt;
    std::fprintf(stderr, "%s\n\n%s", qPrintable(parser.errorText()), qPrintable(parser.helpText()));
    return 1;
}

bool traceRequested(const QStringList &arguments)
{
    if (qEnvironmentVariable("QUENDRIL_TRACE") == QLatin1String("1"))
        return true;
    QCommandLineParser parser;
    describe(parser);
    return parser.parse(arguments) && parser.isSet(QStringLiteral("trace"));
}
