/*
 * Builds the addresses for fetching a front cover, without sending any request. The ids become
 * candidate paths, and each path can then be joined to the configured server.
 */
#include "cover/coverArtArchive.h"

namespace cover {

bool isMusicBrainzId(QStringView text)
{
    if (text.size() != 36)
        return false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // The hyphens follow 8, 4, 4 and 4 digits, which leaves 24 to 35 for the last twelve.
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (c != QLatin1Char('-'))
                return false;
        } else if (!((c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
                     (c >= QLatin1Char('a') && c <= QLatin1Char('f')) ||
                     (c >= QLatin1Char('A') && c <= QLatin1Char('F')))) {
            return false;
        }
    }
    return true;
}

QStringList coverArtPaths(QStringView releaseId, QStringView releaseGroupId)
{
    QStringList paths;
    // A checked id holds only hexadecimal digits and hyphens, so it cannot add a segment or query
    // to the path.
    if (isMusicBrainzId(releaseId))
        paths << QStringLiteral("/release/%1/front-500").arg(releaseId.toString().toLower());
    if (isMusicBrainzId(releaseGroupId))
        paths << QStringLiteral("/release-group/%1/front-500").arg(releaseGroupId.toString().toLower());
    return paths;
}

QUrl coverArtUrl(const QString &server, const QString &path)
{
    QUrl base(server.trimmed(), QUrl::StrictMode);
    const QString scheme = base.scheme().toLower();
    if (!base.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) ||
        base.host().isEmpty() || base.hasQuery() || base.hasFragment())
        return {};
    QString basePath = base.path();
    while (basePath.endsWith(QLatin1Char('/')))
        basePath.chop(1);
    base.setPath(basePath + path);
    return base;
}

} // namespace cover
