// Every control of the page dialogs: id, kind, text, text limit, label
// buddy, tab order, and the wiring of buttons and check boxes to the page.
#include "ui/dialogs/controls.h"
#include "ui/dialogs/dialogs.h"
#include "ui/lists/modelList.h"
#include "ui/pages/controlId.h"
#include "ui/pages/pageDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

// Checks the dialogs that createDialog() builds, first control by control against a table, then
// for titles, focus order, mnemonics, Escape and resizing. The table test loads a page when the
// dialog number changes, finds each control by its numeric id and compares it with its row. The
// ids therefore have to be unique within a page, though two dialogs may use the same one. Each
// test loads the pages it needs and owns them, so the constant table is all they share.
enum class Kind { Label, Entry, EditableCombo, DropDownList, CheckBox, PushButton, ListSingle, ListMulti, Container };

// Zero in the last three fields means none. They are positional, so a label row writes a 0 limit
// to reach its buddy: {100, 102, Label, "CD a&rtist", 0, 103} has no limit and names field 103.
struct ControlRow {
    int dialog;
    int id;
    Kind kind;
    const char *text; // as Qt shows it, "&" before the mnemonic
    int limit = 0;    // text limit in bytes of an entry field
    int buddy = 0;    // the field a label names
    int icon = 0;     // icon resource of a push button
};

// Rows of one dialog stand together because the test rebuilds the page at each change of number.
// Their order is not the tab order, which has its own test. Control 213 appears just as the buddy
// of 212.
const ControlRow kControls[] = {
    // CD page
    {100, 101, Kind::Container, ""},
    {100, 102, Kind::Label, "CD a&rtist", 0, 103},
    {100, 103, Kind::Entry, "", 256},
    {100, 104, Kind::Label, "CD t&itle", 0, 105},
    {100, 105, Kind::Entry, "", 256},
    {100, 106, Kind::Label, "CD c&omment", 0, 107},
    {100, 107, Kind::Entry, "", 256},
    {100, 124, Kind::Label, "CD categor&y", 0, 123},
    {100, 123, Kind::Entry, "", 32},
    {100, 110, Kind::PushButton, "", 0, 0, 1004},
    {100, 111, Kind::PushButton, "", 0, 0, 1005},
    {100, 112, Kind::PushButton, "R&efresh", 0, 0, 1006},
    {100, 113, Kind::CheckBox, "&Use CDDB"},
    {100, 118, Kind::CheckBox, "Su&per grab"},
    {100, 114, Kind::Label, "Dri&ve:", 0, 115},
    {100, 115, Kind::EditableCombo, ""},
    {100, 116, Kind::Label, "&Grabber:", 0, 117},
    {100, 117, Kind::DropDownList, ""},
    {100, 119, Kind::Label, "&Temp Dir:", 0, 120},
    {100, 120, Kind::Entry, "", 256},
    {100, 121, Kind::Label, "Custo&m:", 0, 122},
    {100, 122, Kind::Entry, "", 256},
    // MP3 page
    {200, 201, Kind::Label, "&Encoder:", 0, 202},
    {200, 202, Kind::DropDownList, ""},
    {200, 203, Kind::Label, "Bi&trate (kb/s):", 0, 204},
    {200, 204, Kind::EditableCombo, ""},
    {200, 205, Kind::CheckBox, "&Low priority"},
    {200, 206, Kind::CheckBox, "&High quality"},
    {200, 212, Kind::Label, "Encoders &at once:", 0, 213},
    {200, 207, Kind::Label, "&MP3 directory:", 0, 208},
    {200, 208, Kind::Entry, "", 256},
    {200, 209, Kind::Label, "C&ustom:", 0, 210},
    {200, 210, Kind::Entry, "", 256},
    {200, 211, Kind::CheckBox, "Deselect t&racks and remove WAV files from list after encoding"},
    {200, 214, Kind::CheckBox, "Sh&ow tool windows"},
    {200, 215, Kind::CheckBox, "&ID3v2 tag"},
    // WAV page
    {300, 32776, Kind::Container, ""},
    // CDDB page
    {400, 401, Kind::Label, "CDDB se&rvers", 0, 402},
    {400, 402, Kind::ListMulti, ""},
    {400, 405, Kind::PushButton, "&Add"},
    {400, 406, Kind::PushButton, "D&elete"},
    {400, 403, Kind::Label, "CDDB servers through &HTTP", 0, 404},
    {400, 404, Kind::ListMulti, ""},
    {400, 407, Kind::PushButton, "Add"},
    {400, 408, Kind::PushButton, "De&lete"},
    {400, 409, Kind::PushButton, "&Update"},
    {400, 410, Kind::Label, "New ser&ver", 0, 411},
    {400, 411, Kind::Entry, "", 256},
    {400, 412, Kind::CheckBox, "Use HTTP (sl&ower)"},
    {400, 413, Kind::Label, "&Proxy URL", 0, 414},
    {400, 414, Kind::Entry, "", 256},
    {400, 415, Kind::CheckBox, "&Try all servers"},
    {400, 418, Kind::Label, "E-mail (server &ID)", 0, 419},
    {400, 419, Kind::Entry, "", 256},
    {400, 416, Kind::Label, "Filename &format", 0, 417},
    {400, 417, Kind::Entry, "", 256},
    {400, 420, Kind::Label, "Fallbac&k FF", 0, 421},
    {400, 421, Kind::Entry, "", 256},
    // Fuzzy-match dialog
    {500, 501, Kind::ListSingle, ""},
    {500, 1, Kind::PushButton, "&OK"},
    {500, 2, Kind::PushButton, "&Cancel"},
};

// A combo box answers with its current text, so an empty text in its row also says that a fresh
// page has nothing chosen or typed there.
QString widgetText(QWidget *widget)
{
    if (auto *label = qobject_cast<QLabel *>(widget))
        return label->text();
    // QAbstractButton covers push buttons and check boxes alike.
    if (auto *button = qobject_cast<QAbstractButton *>(widget))
        return button->text();
    if (auto *edit = qobject_cast<QLineEdit *>(widget))
        return edit->text();
    if (auto *box = qobject_cast<QComboBox *>(widget))
        return box->currentText();
    // Lists and containers end here. Qt treats a null QString as equal to an empty one, so this
    // matches the "" in their rows.
    return QString();
}

::testing::AssertionResult hasKind(QWidget *widget, Kind kind)
{
    // Both casts give null for another widget type, so the cases below test the pointer before
    // reading a property.
    auto *box = qobject_cast<QComboBox *>(widget);
    auto *list = qobject_cast<QListWidget *>(widget);
    bool ok = false;
    switch (kind) {
    case Kind::Label:
        ok = qobject_cast<QLabel *>(widget);
        break;
    case Kind::Entry:
        // A read-only field does not count as an entry.
        ok = qobject_cast<QLineEdit *>(widget) && !qobject_cast<QLineEdit *>(widget)->isReadOnly();
        break;
    case Kind::EditableCombo:
        ok = box && box->isEditable();
        break;
    case Kind::DropDownList:
        // box is read once the first cast has succeeded, which relies on DropDownList being a
        // QComboBox.
        ok = qobject_cast<DropDownList *>(widget) && !box->isEditable();
        break;
    case Kind::CheckBox:
        ok = qobject_cast<QCheckBox *>(widget);
        break;
    case Kind::PushButton:
        ok = qobject_cast<QPushButton *>(widget);
        break;
    case Kind::ListSingle:
        ok = list && list->selectionMode() == QAbstractItemView::SingleSelection;
        break;
    case Kind::ListMulti:
        ok = list && list->selectionMode() == QAbstractItemView::MultiSelection;
        break;
    case Kind::Container:
        ok = qobject_cast<ModelList *>(widget);
        break;
    }
    if (ok)
        return ::testing::AssertionSuccess();
    // The class name is read through the widget, so callers must pass a non-null one; the table
    // test asserts that first.
    return ::testing::AssertionFailure() << "is a " << widget->metaObject()->className();
}

// Searches all descendants, not just direct children, and leaves out the root itself. Each
// comparison adds 0 or 1, so a result of 2 reveals a duplicate id that a lookup for a single
// control would not show.
int countWithId(const QObject *root, int id)
{
    int count = 0;
    for (const QObject *child : root->findChildren<QObject *>())
        count += controlId(child) == id;
    return count;
}

// Takes ownership of the new dialog. A null from createDialog() stays null, so tests that might
// get one assert before using it.
std::unique_ptr<PageDialog> load(int dialogId)
{
    return std::unique_ptr<PageDialog>(createDialog(dialogId));
}

} // namespace

TEST(Dialogs, EveryControlHasItsIdKindTextAndLimit)
{
    // No row has dialog 0, so the first row always loads a page.
    int dialogId = 0;
    std::unique_ptr<PageDialog> page;
    for (const ControlRow &row : kControls) {
        if (row.dialog != dialogId) {
            dialogId = row.dialog;
            // The assignment deletes the previous page with its controls, so no widget pointer may
            // be kept from one dialog's rows to the next.
            page = load(dialogId);
            ASSERT_NE(page, nullptr) << dialogId;
            EXPECT_EQ(page->dialogId(), dialogId);
            EXPECT_EQ(controlId(page.get()), dialogId);
        }
        SCOPED_TRACE(testing::Message() << "dialog " << row.dialog << " control " << row.id);
        auto *widget = findControl<QWidget>(page.get(), row.id);
        ASSERT_NE(widget, nullptr);
        EXPECT_EQ(countWithId(page.get(), row.id), 1);
        EXPECT_TRUE(hasKind(widget, row.kind));
        EXPECT_EQ(widgetText(widget), QString::fromUtf8(row.text));
        // Applies to plain entry fields. An editable combo is looked up as the combo itself, so
        // its inner line edit is not compared with the row's limit of 0.
        if (auto *edit = qobject_cast<QLineEdit *>(widget)) {
            EXPECT_EQ(textLimit(edit), row.limit);
            EXPECT_EQ(edit->maxLength(), row.limit);
        }
        // Buddies are set on Label rows alone, which is what the cast to QLabel depends on.
        if (row.buddy) {
            QWidget *buddy = qobject_cast<QLabel *>(widget)->buddy();
            ASSERT_NE(buddy, nullptr);
            EXPECT_EQ(controlId(buddy), row.buddy);
        }
        if (row.kind == Kind::PushButton) {
            // Compares whether there is an icon, not which one: control 110 with 1004 must have
            // one, control 405 with 0 must not.
            EXPECT_EQ(qobject_cast<QPushButton *>(widget)->icon().isNull(), row.icon == 0);
        }
    }
}

TEST(Dialogs, UnknownIdGivesNoDialog)
{
    // An unknown id has to give null rather than an empty page, so callers can tell the two apart.
    EXPECT_EQ(createDialog(700), nullptr);
    EXPECT_EQ(createDialog(0), nullptr);
}

TEST(Dialogs, TitlesAsTheProgramShowsThem)
{
    // The temporary page lives until the end of the full statement, long enough for its title to
    // be read.
    EXPECT_EQ(load(100)->windowTitle(), "CD");
    EXPECT_EQ(load(300)->windowTitle(), "WAV");
    auto match = load(500);
    EXPECT_EQ(match->windowTitle(), "Fuzzy Match!!");
    EXPECT_TRUE(match->isWindow());
    auto *ok = findControl<QPushButton>(match.get(), 1);
    ASSERT_NE(ok, nullptr);
    // The default button is the one Enter presses in a dialog.
    EXPECT_TRUE(ok->isDefault());
}

TEST(Dialogs, TabOrderFollowsTheLayout)
{
    // Just the listed ids are compared. Others on the page, such as labels or 214 and 215 in
    // dialog 200, are passed over wherever they stand in the chain.
    const struct {
        int dialog;
        std::vector<int> order;
    } cases[] = {
        {100, {101, 110, 111, 112, 113, 118, 103, 105, 107, 123, 115, 117, 120, 122}},
        {200, {202, 204, 205, 206, 213, 208, 210, 211}},
        {400, {402, 405, 406, 404, 407, 408, 411, 412, 415, 409, 414, 419, 417, 421}},
        {500, {501, 1, 2}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.dialog);
        auto page = load(c.dialog);
        std::vector<int> seen;
        QWidget *first = findControl<QWidget>(page.get(), c.order.front());
        ASSERT_NE(first, nullptr);
        QWidget *widget = first;
        // Qt's focus chain is a ring, so the walk ends on coming back to the start or once enough
        // ids are seen. The test sits at the bottom because widget equals first on entry. If a
        // listed id is missing, the ring closes with a shorter list and the comparison fails.
        do {
            const int id = controlId(widget);
            if (std::find(c.order.begin(), c.order.end(), id) != c.order.end() && widget != page.get())
                seen.push_back(id);
            widget = widget->nextInFocusChain();
        } while (widget != first && seen.size() < c.order.size());
        EXPECT_EQ(seen, c.order);
    }
}

// The builder makes controls only: a dialog has no page behaviour until one
// is made for it.
TEST(Dialogs, BuiltWithoutABehaviour)
{
    for (int dialogId : {100, 200, 300, 400, 500, 600}) {
        auto page = load(dialogId);
        ASSERT_NE(page, nullptr) << dialogId;
        // With no behaviour attached, the clicks below reach nothing but the controls themselves,
        // even OK and Cancel of dialog 500.
        EXPECT_EQ(page->page(), nullptr) << dialogId;
        // Pressing a button of a bare dialog does nothing and harms nothing.
        for (QPushButton *button : page->findChildren<QPushButton *>())
            button->click();
        EXPECT_FALSE(page->isRunningModal());
    }
}

TEST(Dialogs, MnemonicsReachTheirControls)
{
    auto page = load(100);
    page->show();
    page->activateWindow();
    // Shortcuts and focusWidget() depend on the active window, so keys sent before this could be
    // lost.
    ASSERT_TRUE(QTest::qWaitForWindowActive(page.get()));
    // The spy has to exist before the key press, as it counts just the signals sent after it is
    // connected.
    QSignalSpy refresh(findControl<QPushButton>(page.get(), 112), &QPushButton::clicked);

    // A button's mnemonic clicks it after a short animation.
    QTest::keyClick(page.get(), Qt::Key_U, Qt::AltModifier);
    auto *useCddb = findControl<QCheckBox>(page.get(), 113);
    EXPECT_TRUE(QTest::qWaitFor([&] { return useCddb->isChecked(); }));
    // Y is the mnemonic of label 124, which passes the focus to its buddy, field 123. Focus moves
    // at once, so no wait is needed here.
    QTest::keyClick(page.get(), Qt::Key_Y, Qt::AltModifier);
    EXPECT_EQ(QApplication::focusWidget(), findControl<QWidget>(page.get(), 123));
    QTest::keyClick(page.get(), Qt::Key_E, Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return refresh.count() == 1; }));
}

TEST(Dialogs, EscapeOnAPageDoesNothing)
{
    auto page = load(200);
    page->show();
    findControl<QLineEdit>(page.get(), 208)->setText(QStringLiteral("kept"));
    // The key goes to the field first and can travel up to the page from there. A stock QDialog
    // would hide on Escape; this page must stay visible and keep the typed text.
    QTest::keyClick(findControl<QWidget>(page.get(), 208), Qt::Key_Escape);
    EXPECT_TRUE(page->isVisible());
    EXPECT_EQ(findControl<QLineEdit>(page.get(), 208)->text(), QStringLiteral("kept"));
}

TEST(Dialogs, AboutPage)
{
    auto page = load(600);
    // Dialog 400 has a control 419 too, but an editable one; here it must be read-only and filled
    // in.
    auto *contact = findControl<QLineEdit>(page.get(), 419);
    ASSERT_NE(contact, nullptr);
    EXPECT_TRUE(contact->isReadOnly());
    EXPECT_FALSE(contact->text().isEmpty());
    const QList<QLabel *> labels = page->findChildren<QLabel *>();
    const auto labelWith = [&](const QString &text) -> QLabel * {
        for (QLabel *label : labels) {
            if (label->text() == text)
                return label;
        }
        return nullptr;
    };
    QLabel *title = labelWith("QUENDRIL");
    ASSERT_NE(title, nullptr);
    // Colours and sizes follow the theme: see aboutPageTest.cpp.
    QLabel *version = labelWith("1.11");
    ASSERT_NE(version, nullptr);
    EXPECT_TRUE(version->font().bold());
    EXPECT_TRUE(version->font().italic());
    bool hasIcon = false;
    bool hasNotice = false;
    for (QLabel *label : labels) {
        // The icon and the notice may sit in different labels, so each flag stays set once some
        // label has matched.
        hasIcon = hasIcon || !label->pixmap().isNull();
        hasNotice = hasNotice || (label->wordWrap() && label->text().contains("WARRANTY"));
    }
    EXPECT_TRUE(hasIcon);
    EXPECT_TRUE(hasNotice);
}

TEST(Dialogs, PagesGrowWithTheNotebook)
{
    for (int dialogId : {100, 300, 400}) {
        auto page = load(dialogId);
        // Picks a list that should take up the spare room: 101 for dialog 100, 32776 for 300 and
        // 402 for 400.
        const int listId = dialogId == 100 ? 101 : dialogId == 300 ? 32776 : 402;
        page->resize(500, 400);
        page->show();
        // Layouts are applied through events, so without this the size read next could be the one
        // from before the resize.
        QApplication::processEvents();
        auto *list = findControl<QWidget>(page.get(), listId);
        // A copy, so it keeps the old size while the page grows by 400 by 300; the list must gain
        // in both directions.
        const QSize small = list->size();
        page->resize(900, 700);
        QApplication::processEvents();
        EXPECT_GT(list->width(), small.width()) << dialogId;
        EXPECT_GT(list->height(), small.height()) << dialogId;
    }
}
