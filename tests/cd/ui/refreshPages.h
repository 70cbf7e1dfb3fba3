#pragma once

// Refresh as the program links it: the CD page and the CDDB page as the
// notebook holds them (the CD page takes the CDDB page's settings at
// Refresh), the real worker, in a directory of their own so that no tool
// file or profile of the developer's is found. The reports are collected.

#include "cd/trackTableModel.h"
#include "cd/ui/cdPage.h"
#include "cddb/ui/cddbPage.h"
#include "cddb/ui/fuzzyMatch.h"
#include "core/report.h"
#include "names/lookupThread.h"
#include "support/runningDialog.h"
#include "ui/dialogs/dialogs.h"
#include "ui/lists/modelList.h"
#include "ui/pages/controlId.h"
#include "ui/pages/pageDialog.h"

#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

// The close-match dialog while it runs modally over the CD page.
inline PageDialog *runningMatchDialog()
{
    auto *dialog = runningPageDialog();
    return dialog && dialog->dialogId() == fuzzymatch::kDialogId && dialog->isRunningModal() ? dialog : nullptr;
}

class RefreshPagesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        previousDir_ = QDir::currentPath();
        QDir::setCurrent(dir_.path());
        report::attachLines([this](const QString &text) { statuses_ << text; },
                            [this](const QString &text) { errors_ << text.section(QStringLiteral(". "), 1); });
        worker_ = std::make_unique<LookupThread>();
        ASSERT_TRUE(worker_->start());
        cddb_.reset(createDialog(400));
        new cddb::CddbPage(*cddb_, worker_.get());
        page_.reset(createDialog(100));
        new cd::CdPage(*page_, {}, worker_.get(), [this] { return cddbSettingsOf(*cddb_); });
        page_->page()->load();
        cddb_->page()->load();
        // No server beyond the loopback: the tests that ask MusicBrainz
        // name their own.
        findControl<QCheckBox>(cddb_.get(), cddbpage::kUseMusicBrainz)->setChecked(false);
        page_->show();
        list_ = findControl<ModelList>(page_.get(), cdpage::kTrackList);
        ASSERT_NE(list_, nullptr);
    }

    cd::TrackTableModel &trackModel() const { return *static_cast<cd::TrackTableModel *>(list_->model()); }

    void TearDown() override
    {
        worker_.reset();
        report::detachLines();
        page_.reset();
        cddb_.reset();
        QDir::setCurrent(previousDir_);
    }

    // Presses Refresh (once the job before has ended) and waits for the
    // reply; act runs on the close-match dialog should it show (from a
    // timer: its modal loop runs inside the wait), which is cancelled
    // without one; during runs every 10 ms of the wait.
    void refresh(const std::function<void(PageDialog &)> &act = {}, const std::function<void()> &during = {})
    {
        auto *button = findControl<QPushButton>(page_.get(), cdpage::kRefreshButton);
        ASSERT_TRUE(QTest::qWaitFor([button] { return button->isEnabled(); }, 5000));
        dialogs_ = 0;
        bool replied = false;
        // Connected after the page: the page has built its list when this runs.
        const QMetaObject::Connection reply = QObject::connect(
            worker_.get(), &LookupThread::refreshFinished, page_.get(), [this, &replied](const RefreshResult &result) {
                last_ = result;
                replied = true;
            });
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (during)
                during();
            PageDialog *dialog = runningMatchDialog();
            if (!dialog || !dialog->isVisible() || dialog->property("seen").toBool())
                return;
            dialog->setProperty("seen", true);
            ++dialogs_;
            if (act)
                act(*dialog);
            else
                dialog->dismiss(PageDialog::DID_CANCEL);
        });
        watch.start(10);
        button->click();
        const bool done = QTest::qWaitFor([&] { return replied; }, 30000);
        watch.stop();
        QObject::disconnect(reply);
        ASSERT_TRUE(done) << "no reply reached the CD page";
    }

    // An answer to the close-match dialog for refresh: its lines go to
    // offered, then the entry of row is chosen (a row below 0: Cancel).
    static std::function<void(PageDialog &)> choose(QStringList &offered, int row)
    {
        return [&offered, row](PageDialog &dialog) {
            auto *matches = findControl<QListWidget>(&dialog, fuzzymatch::kMatchList);
            for (int i = 0; i < matches->count(); ++i)
                offered << matches->item(i)->text();
            if (row >= 0)
                QTest::mouseClick(matches->viewport(), Qt::LeftButton, {},
                                  matches->visualItemRect(matches->item(row)).center());
            QTest::mouseClick(findControl<QPushButton>(&dialog, row >= 0 ? PageDialog::DID_OK : PageDialog::DID_CANCEL),
                              Qt::LeftButton);
        };
    }

    QString pageField(int id) const { return findControl<QLineEdit>(page_.get(), id)->text(); }

    QTemporaryDir dir_;
    QString previousDir_;
    QStringList statuses_;
    QStringList errors_;
    std::unique_ptr<LookupThread> worker_;
    std::unique_ptr<PageDialog> page_;
    std::unique_ptr<PageDialog> cddb_;
    ModelList *list_ = nullptr;
    int dialogs_ = 0; // close-match dialogs the last refresh showed
    RefreshResult last_;
};
