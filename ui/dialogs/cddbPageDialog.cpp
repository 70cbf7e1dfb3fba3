// Dialog 400, the CDDB page: the two server lists above the connection
// settings and the file name formats.
#include "ui/dialogs/controls.h"
#include "ui/dialogs/dialogBuilder.h"
#include "ui/dialogs/pageControls.h"
#include "ui/pages/pageDialog.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>

using namespace dialogBuilder;

namespace {

// One server list with its label above and its Add and Delete buttons below.
QVBoxLayout *serverColumn(QLabel *title, QListWidget *list, QPushButton *add, QPushButton *remove)
{
    // The column has no parent yet; it gets its owner when the caller adds it to another layout.
    // Only the list stretches, so the title and the buttons keep their height.
    auto *column = new QVBoxLayout;
    column->addWidget(title);
    column->addWidget(list, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(add);
    buttons->addWidget(remove);
    // Takes the spare width, which keeps the two buttons at their own size on the left.
    buttons->addStretch(1);
    column->addLayout(buttons);
    return column;
}

} // namespace

// Makes the controls first, then the labels, which need their fields, then the layout, and last
// the tab chain and the set of controls. Nothing is connected or filled in: the lists come back
// without servers, and the buttons do nothing until a user of the controls wires them.
PageDialog *createCddbPage(QWidget *parent)
{
    auto *page = new PageDialog(400, parent);
    page->setWindowTitle(QCoreApplication::translate("QUENDRIL", "CDDB"));

    // With MultiSelection each click switches one row on or off, so several servers can be
    // selected without holding a key.
    QListWidget *servers = listBox(page, 402, QAbstractItemView::MultiSelection);
    QPushButton *addServer = pushButton(page, 405, QT_TRANSLATE_NOOP("QUENDRIL", "~Add"));
    QPushButton *deleteServer = pushButton(page, 406, QT_TRANSLATE_NOOP("QUENDRIL", "D~elete"));
    QListWidget *httpServers = listBox(page, 404, QAbstractItemView::MultiSelection);
    // This caption has no ~, since the other list's Add already marks the letter A. The marked
    // letters on this page are all different.
    QPushButton *addHttp = pushButton(page, 407, QT_TRANSLATE_NOOP("QUENDRIL", "Add"));
    QPushButton *deleteHttp = pushButton(page, 408, QT_TRANSLATE_NOOP("QUENDRIL", "De~lete"));
    QLineEdit *newServer = entryField(page, 411, 256);
    QCheckBox *useHttp = checkBox(page, 412, QT_TRANSLATE_NOOP("QUENDRIL", "Use HTTP (sl~ower)"));
    QCheckBox *tryAll = checkBox(page, 415, QT_TRANSLATE_NOOP("QUENDRIL", "~Try all servers"));
    QPushButton *update = pushButton(page, 409, QT_TRANSLATE_NOOP("QUENDRIL", "~Update"));
    update->setToolTip(QCoreApplication::translate("QUENDRIL", "Ask the servers for their lists of sites"));
    QLineEdit *proxy = entryField(page, 414, 256);
    QLineEdit *email = entryField(page, 419, 256);
    QLineEdit *format = entryField(page, 417, 256);
    QLineEdit *fallback = entryField(page, 421, 256);
    QCheckBox *useMusicBrainz = checkBox(page, 422, QT_TRANSLATE_NOOP("QUENDRIL", "Use ~MusicBrainz"));
    QLineEdit *musicBrainzServer = entryField(page, 424, 256);
    QLineEdit *accurateRipServer = entryField(page, 426, 256);
    QLineEdit *coverArtServer = entryField(page, 428, 256);
    accurateRipServer->setToolTip(
        QCoreApplication::translate("QUENDRIL", "Where the rips' checksums are looked up (a mirror may be named)"));
    coverArtServer->setToolTip(
        QCoreApplication::translate("QUENDRIL", "Where the front covers of MusicBrainz releases are fetched"));
    // What the % codes of a file name format stand for.
    const QString codes = QCoreApplication::translate(
        "QUENDRIL", "%k track number, %t title, %a artist, %l album, %y year, %g genre, %c comment, "
                    "%C the CD comment field, %m minutes, %s seconds (two digits), %S length in seconds, %% a %");
    // The codes go in as an argument, not as part of the pattern, so their own % signs come
    // through unchanged. A translation has to keep the %1, or the list of codes is missing from
    // the tooltip.
    format->setToolTip(QCoreApplication::translate("QUENDRIL", "File names of tracks a source named: %1").arg(codes));
    fallback->setToolTip(
        QCoreApplication::translate("QUENDRIL", "Fallback file name format, for tracks no source named: %1")
            .arg(codes));

    QLabel *serversLabel = label(page, 401, QT_TRANSLATE_NOOP("QUENDRIL", "CDDB se~rvers"), servers);
    QLabel *httpLabel = label(page, 403, QT_TRANSLATE_NOOP("QUENDRIL", "CDDB servers through ~HTTP"), httpServers);
    QLabel *newServerLabel = label(page, 410, QT_TRANSLATE_NOOP("QUENDRIL", "New ser~ver"), newServer);
    QLabel *proxyLabel = label(page, 413, QT_TRANSLATE_NOOP("QUENDRIL", "~Proxy URL"), proxy);
    QLabel *emailLabel = label(page, 418, QT_TRANSLATE_NOOP("QUENDRIL", "E-mail (server ~ID)"), email);
    QLabel *formatLabel = label(page, 416, QT_TRANSLATE_NOOP("QUENDRIL", "Filename ~format"), format);
    QLabel *fallbackLabel = label(page, 420, QT_TRANSLATE_NOOP("QUENDRIL", "Fallbac~k FF"), fallback);
    QLabel *musicBrainzLabel =
        label(page, 423, QT_TRANSLATE_NOOP("QUENDRIL", "MusicBrain~z server"), musicBrainzServer);
    QLabel *accurateRipLabel = label(page, 425, QT_TRANSLATE_NOOP("QUENDRIL", "AccurateRip server"), accurateRipServer);
    QLabel *coverArtLabel = label(page, 427, QT_TRANSLATE_NOOP("QUENDRIL", "Cover art server"), coverArtServer);
    // The two fields beside the proxy and the e-mail start in one column.
    const int serverLabelWidth = std::max(accurateRipLabel->sizeHint().width(), coverArtLabel->sizeHint().width());
    // The two labels sit in separate row layouts, which cannot line up with each other by
    // themselves. Giving both the larger width does it: with hints of 110 and 96 pixels both get
    // at least 110. The widths are measured once, here, so a label text changed later is not taken
    // into account.
    accurateRipLabel->setMinimumWidth(serverLabelWidth);
    coverArtLabel->setMinimumWidth(serverLabelWidth);
    // These copies have to come after the fields' tooltips are set above, or the labels would get
    // empty ones.
    formatLabel->setToolTip(format->toolTip());
    fallbackLabel->setToolTip(fallback->toolTip());

    newServer->setPlaceholderText(QCoreApplication::translate("QUENDRIL", "host:port or http://host:port/path"));
    // A placeholder is only drawn while the field is empty; text() still returns an empty string,
    // so the address shown is not a value that can be read back. The addresses are the same in
    // every language and so are not translated, unlike the hint above with its "or".
    proxy->setPlaceholderText(QStringLiteral("http://host:port"));
    musicBrainzServer->setPlaceholderText(QStringLiteral("https://musicbrainz.org"));
    accurateRipServer->setPlaceholderText(QStringLiteral("http://www.accuraterip.com"));
    coverArtServer->setPlaceholderText(QStringLiteral("https://coverartarchive.org"));
    // Each list shows a few servers however small the window.
    for (QListWidget *list : {servers, httpServers})
        list->setMinimumHeight(4 * list->fontMetrics().height());

    // The two lists share the width and take the height the fields leave.
    auto *layout = new QVBoxLayout(page);
    // Used for all the wider gaps of this page, so they stay equal: a style spacing of 6 pixels
    // gives 12.
    const int gap = 2 * page->style()->pixelMetric(QStyle::PM_LayoutHorizontalSpacing);

    auto *lists = new QHBoxLayout;
    lists->setSpacing(gap);
    // Equal stretch factors share the width evenly between the two columns, apart from what their
    // minimum widths demand.
    lists->addLayout(serverColumn(serversLabel, servers, addServer, deleteServer), 1);
    lists->addLayout(serverColumn(httpLabel, httpServers, addHttp, deleteHttp), 1);
    layout->addLayout(lists, 1);

    auto *fields = new QGridLayout;
    fields->addWidget(newServerLabel, 0, 0);
    // Covers grid columns 1 to 3. Only the last row, with the two file name formats, uses all four
    // columns separately.
    fields->addWidget(newServer, 0, 1, 1, 3);

    auto *options = new QHBoxLayout;
    options->addWidget(useHttp);
    options->addSpacing(gap);
    options->addWidget(tryAll);
    // The stretch stands before the Update button and so pushes it to the right edge, away from
    // the two check boxes.
    options->addStretch(1);
    options->addWidget(update);
    fields->addLayout(options, 1, 1, 1, 3);

    // The AccurateRip and cover servers at the right of the proxy and the
    // e-mail.
    const auto besides = [gap](QWidget *field, QLabel *otherLabel, QWidget *other) {
        // Both fields get the same stretch factor. With the same gap and equally wide labels in
        // both rows, the second fields start at the same place. The row has no parent until the
        // grid takes it over.
        auto *row = new QHBoxLayout;
        row->addWidget(field, 1);
        row->addSpacing(gap);
        row->addWidget(otherLabel);
        row->addWidget(other, 1);
        return row;
    };
    fields->addWidget(proxyLabel, 2, 0);
    fields->addLayout(besides(proxy, accurateRipLabel, accurateRipServer), 2, 1, 1, 3);
    fields->addWidget(emailLabel, 3, 0);
    fields->addLayout(besides(email, coverArtLabel, coverArtServer), 3, 1, 1, 3);
    fields->addWidget(musicBrainzLabel, 4, 0);
    auto *musicBrainz = new QHBoxLayout;
    musicBrainz->addWidget(musicBrainzServer, 1);
    musicBrainz->addSpacing(gap);
    // Without a stretch factor the check box keeps its own width, and the server field takes the
    // rest.
    musicBrainz->addWidget(useMusicBrainz);
    fields->addLayout(musicBrainz, 4, 1, 1, 3);
    fields->addWidget(formatLabel, 5, 0);
    fields->addWidget(format, 5, 1);
    fields->addWidget(fallbackLabel, 5, 2);
    fields->addWidget(fallback, 5, 3);
    // The format and the fallback format share the spare width equally, while the label columns
    // keep to their contents.
    fields->setColumnStretch(1, 1);
    fields->setColumnStretch(3, 1);
    layout->addLayout(fields);

    // The chain follows the rows on the screen, not the order of creation: the AccurateRip server
    // comes right after the proxy, although it was made after the MusicBrainz server.
    setTabChain({servers, addServer, deleteServer, httpServers, addHttp, deleteHttp, newServer, useHttp, tryAll, update,
                 proxy, accurateRipServer, email, coverArtServer, musicBrainzServer, useMusicBrainz, format, fallback});
    // Matched by position, in yet another order: the AccurateRip and cover art servers come last
    // here. Most of the fields are QLineEdit pointers, so two of them exchanged would still
    // compile and each would then be used as the other.
    page->setControls(CddbPageControls{servers, addServer, deleteServer, httpServers, addHttp, deleteHttp, newServer,
                                       useHttp, tryAll, update, proxy, email, musicBrainzServer, useMusicBrainz, format,
                                       fallback, accurateRipServer, coverArtServer});
    return page;
}
