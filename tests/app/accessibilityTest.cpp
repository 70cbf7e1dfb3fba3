// What a screen reader is told, through Qt's accessibility interfaces: every
// field by its label, the icon-only and the twin buttons told apart, the page
// turners named, the main window a frame.

#include "appFixture.h"

#include "app/notebook.h"
#include "ui/pages/controlId.h"
#include "ui/pages/pageDialog.h"

#include <QAccessible>
#include <QLabel>
#include <QToolButton>

namespace {

QString accessibleName(QObject *object)
{
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(object);
    return accessible ? accessible->text(QAccessible::Name) : QStringLiteral("<none>");
}

TEST_F(MainWindowTest, ScreenReadersHearTheLabelsAndTellTheButtonsApart)
{
    struct Row {
        PageRow page;
        int id; // 0: the client window's control
        const char *name;
    };
    const Row rows[] = {
        {CdPage, 117, "Grabber"},        {CdPage, 115, "Drive"},           {CdPage, 120, "Temp Dir"},
        {CdPage, 103, "CD artist"},      {CdPage, 111, "Stop playing"},    {CdPage, 110, "Play"},
        {Mp3Page, 202, "Encoder"},       {Mp3Page, 204, "Bitrate (kb/s)"}, {Mp3Page, 208, "MP3 directory"},
        {CddbPage, 402, "CDDB servers"}, {CddbPage, 411, "New server"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(accessibleName(findControl<QWidget>(client()->pageDialog(row.page), row.id)),
                  QString::fromUtf8(row.name));
    }
    EXPECT_EQ(accessibleName(findControl<QWidget>(client(), client::kStop)), QStringLiteral("Stop conversion"));
    std::vector<QString> turners;
    for (auto *button : client()->notebook()->findChildren<QToolButton *>(Qt::FindDirectChildrenOnly))
        turners.push_back(accessibleName(button));
    EXPECT_EQ(turners, (std::vector<QString>{QStringLiteral("Previous page"), QStringLiteral("Next page")}));

    QAccessibleInterface *frameAccessible = QAccessible::queryAccessibleInterface(frame.get());
    ASSERT_NE(frameAccessible, nullptr);
    EXPECT_EQ(frameAccessible->role(), QAccessible::Window);
}

} // namespace
