// Dialog 600, the About page. It has no behaviour of its own.
#include "core/version.h"
#include "ui/dialogs/dialogBuilder.h"
#include "ui/dialogs/dialogUnits.h"
#include "ui/dialogs/dialogs.h"
#include "ui/dialogs/icons.h"
#include "ui/dialogs/pageControls.h"
#include "ui/pages/controlId.h"
#include "ui/pages/pageDialog.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>

using namespace dialogBuilder;

namespace {

constexpr const char *kTitle = "QUENDRIL";
constexpr const char *kVersion = version::kProgram;
constexpr const char *kRights = QT_TRANSLATE_NOOP("QUENDRIL", "© 2026 The QUENDRIL authors");
constexpr const char *kContact = QT_TRANSLATE_NOOP("QUENDRIL", "Bugs and ideas: the QUENDRIL issue tracker");
constexpr const char *kNotice = QT_TRANSLATE_NOOP(
    "QUENDRIL",
    "QUENDRIL turns audio CD tracks and WAV files into MP3, FLAC, Ogg Vorbis and Opus files, tagged with "
    "ID3v2.4 and ID3v1 tags or Vorbis comments. It does no audio work of its own: it starts the grabber and "
    "encoder programs named in quendril.cfg (such as cd-paranoia, lame, flac, oggenc and opusenc) and asks "
    "MusicBrainz, the CDDB servers you list or the disc's CD-Text for the names of a disc's tracks.\n\n"
    "QUENDRIL is free software. It comes with ABSOLUTELY NO WARRANTY, to the extent permitted by law. Copy only "
    "what you have the right to copy.");

// A label in a colour of the palette, so it stays readable in light and dark
// themes and follows a change of theme; without a font of its own it follows
// the page's.
QLabel *coloured(QWidget *page, const QString &text, QPalette::ColorRole role, const QFont *font = nullptr)
{
    auto *label = new QLabel(text, page);
    if (font)
        label->setFont(*font);
    label->setForegroundRole(role);
    return label;
}

constexpr int kToolFileLine = 420;

} // namespace

void setAboutToolFile(PageDialog &aboutPage, const QString &path)
{
    const auto *controls = aboutPage.controls<AboutPageControls>();
    if (QLabel *line = controls ? controls->toolFile : nullptr)
        line->setText(path.isEmpty() ? QCoreApplication::translate("QUENDRIL", "Tool definitions: none found")
                                     : QCoreApplication::translate("QUENDRIL", "Tool definitions: %1").arg(path));
}

PageDialog *createAboutPage(QWidget *parent)
{
    auto *dialog = new PageDialog(600, parent);
    dialog->setWindowTitle(QCoreApplication::translate("QUENDRIL", "About"));
    // The texts wrap to the page's width; a page too low for them scrolls
    // rather than squeezing them.
    auto *scroll = new QScrollArea(dialog);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *outer = new QVBoxLayout(dialog);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);
    auto *page = new QWidget;
    scroll->setWidget(page);

    // The desktop's face, three times and one and a quarter times its size.
    const QFont base = dialogFont();
    const auto sized = [&base](double factor) {
        QFont font = base;
        if (base.pointSizeF() > 0)
            font.setPointSizeF(base.pointSizeF() * factor);
        else
            font.setPixelSize(int(base.pixelSize() * factor));
        return font;
    };
    const QFont titleFont = sized(3.0);
    QFont versionFont = sized(1.25);
    versionFont.setBold(true);
    versionFont.setItalic(true);

    QLabel *title = coloured(page, QString::fromUtf8(kTitle), QPalette::Link, &titleFont);
    QLabel *version = coloured(page, QString::fromUtf8(kVersion), QPalette::Highlight, &versionFont);
    auto *icon = new QLabel(page);
    icon->setPixmap(resourceIcon(1).pixmap(48, 48));
    icon->setAlignment(Qt::AlignRight | Qt::AlignTop);
    QLabel *rights = coloured(page, QCoreApplication::translate("QUENDRIL", kRights), QPalette::LinkVisited);

    auto *contact = new QLineEdit(QCoreApplication::translate("QUENDRIL", kContact), page);
    setControlId(contact, 419);
    contact->setReadOnly(true);
    contact->setCursorPosition(0);

    auto *notice = new QLabel(QCoreApplication::translate("QUENDRIL", kNotice), page);
    notice->setWordWrap(true);
    notice->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    // Which quendril.cfg the grabbers and encoders come from.
    auto *toolFile = new QLabel(page);
    setControlId(toolFile, kToolFileLine);
    toolFile->setTextInteractionFlags(Qt::TextSelectableByMouse);
    toolFile->setWordWrap(true);
    dialog->setControls(AboutPageControls{contact, toolFile});
    setAboutToolFile(*dialog, QString());

    // The texts take the page's width and wrap; the notice grows downwards.
    auto *layout = new QVBoxLayout(page);
    const int gap = page->style()->pixelMetric(QStyle::PM_LayoutVerticalSpacing);

    auto *head = new QGridLayout;
    head->setVerticalSpacing(0);
    head->addWidget(title, 0, 0);
    head->addWidget(version, 1, 0);
    head->addWidget(icon, 0, 1, 2, 1);
    head->setColumnStretch(0, 1);
    layout->addLayout(head);
    layout->addSpacing(2 * gap);

    auto *rightsRow = new QHBoxLayout;
    rightsRow->addWidget(rights);
    rightsRow->addWidget(contact, 1);
    layout->addLayout(rightsRow);
    layout->addSpacing(gap);
    layout->addWidget(notice);
    layout->addSpacing(gap);
    layout->addWidget(toolFile);
    layout->addStretch(1);
    // As wide as the lines that do not wrap, beside the scroll bar.
    scroll->setMinimumWidth(page->minimumSizeHint().width() + scroll->verticalScrollBar()->sizeHint().width());
    return dialog;
}
