#pragma once

#include "support/cddbServers.h"

// The conversion run through the real main window: its five pages with
// their behaviour, Convert and Stop, the tool lists and the launcher of the
// window. For tests of the pages' part in a run; they link the application.

#include "run/runFixture.h"

#include "app/clientWindow.h"
#include "app/conversionControl.h"
#include "cd/trackTableModel.h"
#include "ui/dialogs/controls.h"
#include "ui/lists/modelList.h"
#include "ui/pages/controlId.h"
#include "ui/pages/pageDialog.h"
#include "wav/wavInfo.h"
#include "wav/wavTableModel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QStandardPaths>
#include <QToolButton>

namespace runtest {

class WindowRunFixture : public RunFiles {
protected:
    void TearDown() override
    {
        // Nothing of this test may still run into the next one.
        if (client_) {
            if (client_->conversion().programsRunning()) {
                client_->conversion().stop();
                EXPECT_TRUE(QTest::qWaitFor([this] { return !client_->conversion().programsRunning(); }, 10000));
            }
            QTest::qWait(20);
        }
        report::detachLines();
        client_.reset();
        RunFiles::TearDown();
    }

    // The tool file, then the main window.
    void startProgram(const ToolSetup &tools = {})
    {
        writeToolFile(tools);
        openWindow();
    }

    // The main window as the program builds it, with the fake tools chosen,
    // the test's directories and drive, and low priority off; the run's
    // reports are collected and its ends counted.
    void openWindow()
    {
        client_ = std::make_unique<ClientWindow>();
        // The pages with their own behaviour.
        ASSERT_TRUE(client_->create(makeFactory_ ? makeFactory_(*client_) : ClientWindow::DialogFactory{}));
        QObject::connect(&client_->conversion().job(), &conversion::ConversionJob::finished, client_.get(),
                         [this] { ++finishedCount_; });
        if (!windowLines_)
            collectErrors();
        setEncoder(QStringLiteral("Fake encoder"));
        setGrabber(QStringLiteral("Fake grabber"));
        setText(CdPage, 120, tempDir());
        setText(Mp3Page, 208, mp3Dir());
        combo(CdPage, 115)->setEditText(QStringLiteral("  /dev/fakecd  "));
        check(Mp3Page, 205, false);
        // No name server beyond the loopback unless a test names one, and
        // neither the AccurateRip database nor the cover archive: a loopback
        // port nobody listens on.
        check(CddbPage, 422, false);
        const QString nobody = QStringLiteral("http://") + cddbtest::refusingEntry() + QLatin1Char('/');
        setText(CddbPage, 426, nobody);
        setText(CddbPage, 428, nobody);
        // One encoder at a time unless a test asks for more: the run one
        // program after the other.
        setEncodersAtOnce(1);
    }

    // The main window with the shipped tool file, cd-paranoia as the grabber
    // and encoder (an id of that file) as the encoder; each program of tools
    // must be installed.
    void openWithShippedTools(const QString &encoder, std::initializer_list<const char *> tools)
    {
        for (const char *tool : tools)
            ASSERT_FALSE(QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
                << tool << " is not installed (scripts/setup installs it)";
        ASSERT_TRUE(QFile::copy(QStringLiteral(QUENDRIL_SOURCE_DIR "/quendril.cfg"),
                                root_.filePath(QStringLiteral("quendril.cfg"))));
        openWindow();
        setGrabber(QStringLiteral("cd-paranoia"));
        setEncoder(encoder);
    }

    QWidget *page(PageRow row) const { return client_->pageDialog(row); }
    ConversionPages pages() const
    {
        return {client_->cdPage(), client_->wavPage(), client_->mp3Page(), client_->cddbPage()};
    }
    QComboBox *combo(PageRow row, int id) { return findControl<QComboBox>(page(row), id); }
    void setText(PageRow row, int id, const QString &text) { findControl<QLineEdit>(page(row), id)->setText(text); }
    void check(PageRow row, int id, bool on) { findControl<QCheckBox>(page(row), id)->setChecked(on); }
    void setEncoder(const QString &id) { findControl<DropDownList>(page(Mp3Page), 202)->setEntryText(id); }
    void setGrabber(const QString &id) { findControl<DropDownList>(page(CdPage), 117)->setEntryText(id); }
    void setSuperGrab(bool on) { check(CdPage, 118, on); }
    void setEncodersAtOnce(int count) { findControl<QSpinBox>(page(Mp3Page), 213)->setValue(count); }
    void setRemoveAfterEncoding(bool on) { check(Mp3Page, 211, on); }
    ModelList *trackList() { return findControl<ModelList>(page(CdPage), 101); }
    ModelList *wavList() { return findControl<ModelList>(page(WavPage), 32776); }
    cd::TrackTableModel &tracks() { return *static_cast<cd::TrackTableModel *>(trackList()->model()); }

    // The list's rows with the track added at the end; the selection stays.
    // Returns its row.
    int addTrack(std::uint32_t number, const QString &fileName, bool selected, const char *title = "")
    {
        cd::TrackTableModel::Row row;
        row.track = makeAudioTrackRecord(number, 0, 2, 352800, 2);
        row.track.tag.title = title;
        row.track.tag.artist = "Test Artist";
        row.track.tag.album = "Test Album";
        row.track.tag.year = "2026";
        row.track.tag.genre = "rock";
        row.track.tag.comment = "made by the run test";
        row.fileName = fileName;
        std::vector<cd::TrackTableModel::Row> rows;
        for (int r = 0; r < tracks().size(); ++r)
            rows.push_back(tracks().row(r));
        rows.push_back(std::move(row));
        const int added = int(rows.size()) - 1;
        setTrackRows(std::move(rows), trackList()->selectedRows(), selected ? added : -1);
        return tracks().size() - 1;
    }

    // The row leaves the list, as a refresh of another disc would take it.
    void removeTrack(int gone)
    {
        std::vector<cd::TrackTableModel::Row> rows;
        std::vector<int> selected;
        for (int r = 0; r < tracks().size(); ++r) {
            if (r == gone)
                continue;
            if (trackList()->isRowSelected(r))
                selected.push_back(int(rows.size()));
            rows.push_back(tracks().row(r));
        }
        setTrackRows(std::move(rows), selected, -1);
    }

    void setTrackRows(std::vector<cd::TrackTableModel::Row> rows, const std::vector<int> &selected, int alsoSelected)
    {
        tracks().setRows(std::move(rows));
        for (int r : selected)
            trackList()->setRowSelected(r, true);
        if (alsoSelected >= 0)
            trackList()->setRowSelected(alsoSelected, true);
    }

    // A real WAV file in the input directory, added to the WAV list.
    QString addWavFile(const QString &name, int seconds = 1)
    {
        const QString path = root_.filePath(QStringLiteral("in/") + name);
        writeWav(path, seconds);
        std::vector<WavInfo> files(1);
        files.front().path = QFile::encodeName(path).toStdString();
        static_cast<wav::WavTableModel *>(wavList()->model())->insertFiles(-1, std::move(files));
        return path;
    }

    QToolButton *button(int id) const { return findControl<QToolButton>(client_.get(), id); }

    // Presses Convert and waits until the run has finished and every
    // program it started has ended.
    void convert(int timeoutMs = 30000)
    {
        pressConvert();
        waitForEnd(timeoutMs);
    }

    void pressConvert()
    {
        ASSERT_TRUE(button(client::kConvert)->isEnabled());
        QTest::mouseClick(button(client::kConvert), Qt::LeftButton);
        EXPECT_FALSE(button(client::kConvert)->isEnabled());
        EXPECT_TRUE(button(client::kStop)->isEnabled());
    }

    void waitForEnd(int timeoutMs = 30000)
    {
        const bool ended = QTest::qWaitFor(
            [this] { return button(client::kConvert)->isEnabled() && !client_->conversion().programsRunning(); },
            timeoutMs);
        ASSERT_TRUE(ended) << "the run did not finish";
        QTest::qWait(30); // a second finished may still come
        EXPECT_FALSE(button(client::kStop)->isEnabled());
    }

    std::unique_ptr<ClientWindow> client_;
    // The pages' factory for the window, when a test wants another than the
    // program's own.
    std::function<ClientWindow::DialogFactory(ClientWindow &)> makeFactory_;
    int finishedCount_ = 0;
    // The run's reports go to the window's own message lines, not to the
    // test's lists.
    bool windowLines_ = false;
};

} // namespace runtest
