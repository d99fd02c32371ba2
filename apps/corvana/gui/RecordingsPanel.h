#pragma once
// RecordingsPanel: the sequences in the output folder (this run's among them) with their length
// and bookmarks; opening one plays it through the plug-in in the playback workspace
// (SequencePlayer), with play/pause, a position slider whose ticks are the bookmarks, and
// jumping to a bookmark.

#include <QSlider>
#include <QString>
#include <QWidget>
#include <vector>

#include "host/SequenceEvent.h"

class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QTimer;

namespace corvana {

class SequencePlayer;

// One stored sequence as the panel lists it.
struct SequenceInfo {
    QString folder;
    QString name;  // the folder's name
    uint32_t frames = 0;
    double seconds = 0;  // from the first frame's timestamp to the last one's
    std::vector<CSequenceEvent> bookmarks;
};

// The readable sequences in `outputFolder` (folders with an index), by name.
std::vector<SequenceInfo> ListSequences(const QString& outputFolder);
// "Camera 1-0002: 90 frames, 2.97 s, 1 bookmark"
QString SequenceText(const SequenceInfo& info);

// A horizontal slider that marks positions (the bookmarks) with ticks below its groove.
class BookmarkSlider : public QSlider {
    Q_OBJECT

public:
    explicit BookmarkSlider(QWidget* parent = nullptr);
    void SetMarks(std::vector<int> values);
    const std::vector<int>& Marks() const { return marks_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<int> marks_;
};

class RecordingsPanel : public QWidget {
    Q_OBJECT

public:
    RecordingsPanel(QString outputFolder, SequencePlayer* player, QWidget* parent = nullptr);

    QSize sizeHint() const override { return {280, 400}; }

    // Reads the output folder again (a timer does it every two seconds).
    void Rescan();
    // Opens the sequence of list row `row` in the player; false when it cannot be read.
    bool OpenRow(int row);

    QListWidget* List() const { return list_; }
    QPushButton* PlayButton() const { return play_; }
    QPushButton* NextBookmarkButton() const { return nextBookmark_; }
    QComboBox* BookmarkList() const { return bookmarks_; }
    BookmarkSlider* Slider() const { return slider_; }

signals:
    // A sequence was opened: the playback workspace's view should be shown.
    void Opened();

private:
    void UpdateControls();
    void JumpToNextBookmark();

    QString outputFolder_;
    SequencePlayer* player_;
    std::vector<SequenceInfo> sequences_;
    QListWidget* list_;
    QLabel* current_;
    QPushButton* play_;
    QPushButton* nextBookmark_;
    QComboBox* bookmarks_;
    BookmarkSlider* slider_;
    QLabel* position_;
    QTimer* timer_;
    int ticks_ = 0;
};

}  // namespace corvana
