// Dialog 600, the About page. It has no behaviour of its own.
#include "core/version.h"
#include "resources/dialogBuilder.h"
#include "resources/dialogUnits.h"
#include "resources/dialogs.h"
#include "resources/icons.h"
#include "ui/pages/controlId.h"
#include "ui/pages/pageDialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

using namespace dialogBuilder;

namespace {

constexpr const char *kTitle = "QUENDRIL";
constexpr const char *kVersion = version::kProgram;
// Holds a character outside ASCII, which is why the texts go through QString::fromUtf8.
constexpr const char *kRights = "© 2026 The QUENDRIL authors";
constexpr const char *kContact = "Bugs and ideas: the QUENDRIL issue tracker";
constexpr const char *kNotice =
    "QUENDRIL turns audio CD tracks and WAV files into MP3 files with ID3 tags. It does no audio work of its "
    "own: it starts the grabber and encoder programs named in quendril.cfg (such as cd-paranoia and lame) and "
    "asks the CDDB servers you list for the names of a disc's tracks.\n\n"
    "QUENDRIL is free software. It comes with ABSOLUTELY NO WARRANTY, to the extent permitted by law. Copy only "
    "what you have the right to copy.";

// A label in its own colour; without a font of its own it follows the page's.
QLabel *coloured(QWidget *page, const QString &text, const QColor &colour, const QFont *font = nullptr)
{
    auto *label = new QLabel(text, page);
    if (font)
        label->setFont(*font);
    // A changed copy of the label's palette is set back, so the text colour alone is fixed here.
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    return label;
}

// The id by which setAboutToolFile finds the label that createAboutPage made.
constexpr int kToolFileLine = 420;

} // namespace

// Finds the line by its control id, so the caller needs no pointer to the label. It can be called
// again, each call replacing the text, and a page without that label is left as it is.
void setAboutToolFile(PageDialog &aboutPage, const QString &path)
{
    if (auto *line = findControl<QLabel>(&aboutPage, kToolFileLine))
        line->setText(path.isEmpty() ? QStringLiteral("Tool definitions: none found")
                                     : QStringLiteral("Tool definitions: %1").arg(path));
}

// Builds the widgets first and lays them out afterwards. Each widget has the page as its parent
// and is deleted with it.
PageDialog *createAboutPage(QWidget *parent)
{
    auto *page = new PageDialog(600, parent);
    page->setWindowTitle(QStringLiteral("About"));

    QFont titleFont(QStringLiteral("Helvetica"));
    // The hint steers Qt to another sans-serif font where Helvetica is not installed.
    titleFont.setStyleHint(QFont::SansSerif);
    titleFont.setPointSize(24);
    QFont versionFont(QStringLiteral("Helvetica"));
    versionFont.setStyleHint(QFont::SansSerif);
    versionFont.setPointSize(10);
    versionFont.setBold(true);
    versionFont.setItalic(true);

    QLabel *title = coloured(page, QString::fromUtf8(kTitle), QColor(0, 0, 255), &titleFont);
    QLabel *version = coloured(page, QString::fromUtf8(kVersion), QColor(255, 0, 0), &versionFont);
    auto *icon = new QLabel(page);
    // QIcon may give a smaller pixmap than the size asked for; the alignment then keeps it in the
    // top right corner of its cell.
    icon->setPixmap(resourceIcon(1).pixmap(48, 48));
    icon->setAlignment(Qt::AlignRight | Qt::AlignTop);
    QLabel *rights = coloured(page, QString::fromUtf8(kRights), QColor(0, 128, 0));

    auto *contact = new QLineEdit(QString::fromUtf8(kContact), page);
    setControlId(contact, 419);
    // A read-only line edit instead of a label: the text can be selected and copied but not
    // changed.
    contact->setReadOnly(true);
    // The cursor stands at the end of the initial text; moving it to the start shows the beginning
    // when the field is too narrow for all of it.
    contact->setCursorPosition(0);

    auto *notice = new QLabel(QString::fromUtf8(kNotice), page);
    notice->setWordWrap(true);
    notice->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    // Which quendril.cfg the grabbers and encoders come from.
    auto *toolFile = new QLabel(page);
    // Must come before the call of setAboutToolFile below, which looks the label up by this id.
    setControlId(toolFile, kToolFileLine);
    // Lets the user copy the path.
    toolFile->setTextInteractionFlags(Qt::TextSelectableByMouse);
    toolFile->setWordWrap(true);
    // An empty path makes the line read "none found" until a caller passes the real one.
    setAboutToolFile(*page, QString());

    auto *layout = new QVBoxLayout(page);
    const int m = dialogUnitsToPixelsX(11);
    layout->setContentsMargins(m, dialogUnitsToPixelsY(8), m, dialogUnitsToPixelsY(8));
    layout->setSpacing(spacing());

    // Made without a parent, like rightsRow below; addLayout hands both to the page's layout.
    auto *head = new QGridLayout;
    head->setVerticalSpacing(0);
    head->addWidget(title, 0, 0);
    head->addWidget(version, 1, 0);
    // Spans both rows, so the icon stands beside the title and the version together.
    head->addWidget(icon, 0, 1, 2, 1);
    // The text column takes the spare width, which keeps the icon at the right edge.
    head->setColumnStretch(0, 1);
    layout->addLayout(head);
    layout->addSpacing(dialogUnitsToPixelsY(8));

    auto *rightsRow = new QHBoxLayout;
    rightsRow->setSpacing(dialogUnitsToPixelsX(4));
    rightsRow->addWidget(rights);
    // The stretch gives the contact field the width that the rights label leaves.
    rightsRow->addWidget(contact, 1);
    layout->addLayout(rightsRow);
    layout->addSpacing(dialogUnitsToPixelsY(4));
    layout->addWidget(notice);
    layout->addSpacing(dialogUnitsToPixelsY(4));
    layout->addWidget(toolFile);
    // Takes the spare height at the bottom, so the blocks above stay together at the top when the
    // page is taller than they need.
    layout->addStretch(1);
    return page;
}
