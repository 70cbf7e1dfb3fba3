// The keyboard of the main window: every mnemonic one keystroke can reach is
// unique, and Convert, Stop and Cancel answer their keys from every page.

#include "appFixture.h"

#include "app/conversionControl.h"
#include "app/notebook.h"
#include "app/pages.h"
#include "core/report.h"
#include "ui/pages/controlId.h"
#include "ui/pages/pageDialog.h"

#include <QAbstractButton>
#include <QLabel>
#include <QTabBar>
#include <QToolButton>
#include <map>

namespace {

constexpr PageRow kRows[] = {CdPage, CddbPage, WavPage, Mp3Page, AboutPage};

// The letter after a single "&", lower case; 0 when the text has none.
QChar mnemonic(const QString &text)
{
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != QLatin1Char('&'))
            continue;
        if (text[i + 1] == QLatin1Char('&')) {
            ++i;
            continue;
        }
        return text[i + 1].toLower();
    }
    return QChar();
}

class KeyboardTest : public MainWindowTest {
protected:
    void turnTo(PageRow row)
    {
        ASSERT_TRUE(client()->notebook()->turnToPage(client()->pageId(row)));
        QApplication::processEvents();
    }

    // Every mnemonic of the window that can fire now, with what it names.
    std::multimap<QChar, QString> reachableMnemonics() const
    {
        std::multimap<QChar, QString> found;
        for (QWidget *widget : frame->findChildren<QWidget *>()) {
            if (!widget->isVisible())
                continue;
            QString text;
            if (auto *button = qobject_cast<QAbstractButton *>(widget))
                text = button->text();
            else if (auto *label = qobject_cast<QLabel *>(widget); label && label->buddy())
                text = label->text();
            if (const QChar key = mnemonic(text); !key.isNull())
                found.emplace(key, text);
            if (auto *tabs = qobject_cast<QTabBar *>(widget)) {
                for (int i = 0; i < tabs->count(); ++i)
                    if (const QChar key = mnemonic(tabs->tabText(i)); !key.isNull())
                        found.emplace(key, tabs->tabText(i));
            }
        }
        return found;
    }
};

TEST_F(KeyboardTest, EveryMnemonicWithinReachIsUnique)
{
    showActive();
    for (const PageRow row : kRows) {
        SCOPED_TRACE(int(row));
        turnTo(row);
        const auto found = reachableMnemonics();
        for (auto it = found.begin(); it != found.end(); ++it) {
            const auto next = std::next(it);
            if (next != found.end() && next->first == it->first)
                ADD_FAILURE() << "Alt+" << QString(it->first).toStdString() << ": " << it->second.toStdString()
                              << " and " << next->second.toStdString();
        }
        for (const char key : {'c', 's', 'n'})
            EXPECT_EQ(found.count(QLatin1Char(key)), 1u) << key;
    }
}

// Alt+C, Alt+S and Alt+N press Convert, Stop and Cancel wherever the focus
// is; Ctrl+Return converts too.
TEST_F(KeyboardTest, ConvertStopAndCancelAnswerTheirKeysOnEveryPage)
{
    showActive();
    auto *convert = findControl<QToolButton>(client(), client::kConvert);
    auto *stop = findControl<QToolButton>(client(), client::kStop);
    auto *cancel = findControl<QToolButton>(client(), client::kCancel);
    int conversions = 0, stops = 0, cancels = 0;
    // Nothing is there to convert: each Convert says so and comes back at once.
    report::attachLines(
        [&](const QString &text) {
            if (text.startsWith(QLatin1String("Nothing to convert")))
                ++conversions;
        },
        [](const QString &) {});
    QObject::connect(stop, &QToolButton::clicked, [&] { ++stops; });
    QObject::connect(cancel, &QToolButton::clicked, [&] { ++cancels; });
    struct Key {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int *count;
    };
    const Key keys[] = {{Qt::Key_C, Qt::AltModifier, &conversions},
                        {Qt::Key_Return, Qt::ControlModifier, &conversions},
                        {Qt::Key_S, Qt::AltModifier, &stops},
                        {Qt::Key_N, Qt::AltModifier, &cancels}};
    for (const PageRow row : kRows) {
        turnTo(row);
        // The focus on the page's first control, or on the tabs.
        QWidget *first = client()->pageDialog(row)->nextInFocusChain();
        (client()->pageDialog(row)->isAncestorOf(first) ? first : client()->notebook())->setFocus();
        for (const Key &key : keys) {
            SCOPED_TRACE(::testing::Message() << "page " << int(row) << " key " << key.key);
            // Stop and Cancel are enabled only while something runs; for the
            // keys, they are enabled by hand.
            stop->setEnabled(true);
            cancel->setEnabled(true);
            const int before = *key.count;
            QTest::keyClick(QApplication::focusWidget(), key.key, key.modifiers);
            EXPECT_TRUE(QTest::qWaitFor([&] { return *key.count == before + 1 && convert->isEnabled(); }, 5000));
        }
    }
    report::detachLines(); // the counter goes with this test
}

} // namespace

namespace {

TEST_F(KeyboardTest, ThePageTurnButtonsShowTheirKeys)
{
    EXPECT_EQ(client()->notebook()->previousPageButton()->arrowType(), Qt::LeftArrow);
    EXPECT_EQ(client()->notebook()->nextPageButton()->arrowType(), Qt::RightArrow);
    EXPECT_EQ(client()->notebook()->previousPageButton()->toolTip(), QStringLiteral("Previous page (Alt+PgUp)"));
    EXPECT_EQ(client()->notebook()->nextPageButton()->toolTip(), QStringLiteral("Next page (Alt+PgDown)"));
}

} // namespace
