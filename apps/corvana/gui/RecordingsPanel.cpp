/*
 * Lists the recorded sequences and drives a SequencePlayer from the list, the slider, the buttons
 * and the bookmark list. ListSequences reads each sequence folder through SequenceReader. Rescan
 * refills the list, so list row i always matches sequences_[i]. OpenRow hands a folder to the
 * player and fills the bookmark list and the slider ticks. A 100 ms timer calls UpdateControls,
 * which follows the player thread's position and play state, and calls Rescan every twentieth
 * tick. QSignalBlocker keeps slider values set by the code from turning into seeks.
 */
#include "RecordingsPanel.h"

#include "SequencePlayer.h"
#include "corvana/SequenceStore.h"

#include <QComboBox>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTimer>
#include <QVBoxLayout>

namespace corvana {
namespace {

// Period of the control timer; the rescan interval is counted in these ticks, 20 × 100 ms.
constexpr int kUpdateMs = 100;
constexpr int kRescanTicks = 20;  // every 2 s

}  // namespace

// Result is sorted by folder name. A folder counts only when it holds an index.csv file and
// SequenceReader can open it; any other folder is skipped silently.
std::vector<SequenceInfo> ListSequences(const QString& outputFolder) {
    std::vector<SequenceInfo> list;
    const QDir folder(outputFolder);
    for (const QString& name : folder.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        const QString path = folder.filePath(name);
        if (!QFileInfo(QDir(path).filePath(QStringLiteral("index.csv"))).isFile()) continue;
        SequenceReader reader(path);
        if (!reader.Open()) continue;
        SequenceInfo info{path, name, reader.FrameCount(), 0.0, reader.Bookmarks()};
        // The length needs two timestamps, so one frame gives 0.0 s. Example: first frame at 0 µs
        // and last at 2 970 000 µs gives 2.97 s.
        if (info.frames > 1)
            info.seconds =
                static_cast<double>(reader.FrameTimeMicros(info.frames - 1) - reader.FrameTimeMicros(0)) / 1e6;
        list.push_back(std::move(info));
    }
    return list;
}

// Seconds are shown with two decimals. The bookmark count takes the singular only for exactly one.
QString SequenceText(const SequenceInfo& info) {
    const size_t marks = info.bookmarks.size();
    return QStringLiteral("%1: %2 frames, %3 s, %4")
        .arg(info.name, QString::number(info.frames), QString::number(info.seconds, 'f', 2),
             marks == 1 ? QStringLiteral("1 bookmark") : QStringLiteral("%1 bookmarks").arg(marks));
}

// ---- BookmarkSlider -----------------------------------------------------------------------------

BookmarkSlider::BookmarkSlider(QWidget* parent) : QSlider(Qt::Horizontal, parent) {
    // The extra 8 px leave room for the ticks, which paintEvent draws in the bottom seven rows.
    setMinimumHeight(sizeHint().height() + 8);
}

void BookmarkSlider::SetMarks(std::vector<int> values) {
    marks_ = std::move(values);
    update();
}

// Each mark goes through the same value-to-pixel mapping the style uses for the handle: over span
// = width − handle width, then offset by half a handle, so a tick sits under the handle's centre
// at that value. Example: range 0..99, width 220, handle 20 gives span 200; value 50 maps to about
// 101, so x is about 111.
void BookmarkSlider::paintEvent(QPaintEvent* event) {
    QSlider::paintEvent(event);
    if (marks_.empty()) return;
    QStyleOptionSlider option;
    initStyleOption(&option);
    const QRect handle = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
    const int span = width() - handle.width();
    QPainter painter(this);
    painter.setPen(QPen(QColor(200, 40, 40), 2));
    for (int value : marks_) {
        const int x = handle.width() / 2 + QStyle::sliderPositionFromValue(minimum(), maximum(), value, span);
        painter.drawLine(x, height() - 7, x, height() - 1);
    }
}

// ---- RecordingsPanel ----------------------------------------------------------------------------

RecordingsPanel::RecordingsPanel(QString outputFolder, SequencePlayer* player, QWidget* parent)
    : QWidget(parent),
      outputFolder_(std::move(outputFolder)),
      player_(player),
      list_(new QListWidget(this)),
      current_(new QLabel(QStringLiteral("No sequence open"), this)),
      play_(new QPushButton(QStringLiteral("Play"), this)),
      nextBookmark_(new QPushButton(QStringLiteral("Next Bookmark"), this)),
      bookmarks_(new QComboBox(this)),
      slider_(new BookmarkSlider(this)),
      position_(new QLabel(this)),
      timer_(new QTimer(this)) {
    auto* open = new QPushButton(QStringLiteral("Open"), this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(list_, 1);
    layout->addWidget(open);
    layout->addWidget(current_);
    layout->addWidget(slider_);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(play_);
    buttons->addWidget(nextBookmark_);
    buttons->addWidget(position_, 1);
    layout->addLayout(buttons);
    layout->addWidget(bookmarks_);
    current_->setWordWrap(true);

    // With no row selected, currentRow() is −1 and OpenRow returns false without touching the
    // player.
    connect(open, &QPushButton::clicked, this, [this] { OpenRow(list_->currentRow()); });
    connect(list_, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) { OpenRow(list_->row(item)); });
    connect(play_, &QPushButton::clicked, this, [this] {
        if (player_->Playing())
            player_->Pause();
        else
            player_->Play();
        UpdateControls();
    });
    connect(nextBookmark_, &QPushButton::clicked, this, &RecordingsPanel::JumpToNextBookmark);
    // Only a user-made change reaches this, because UpdateControls and OpenRow set the value under
    // a QSignalBlocker. The comparison skips a seek to the frame the player already holds.
    connect(slider_, &QSlider::valueChanged, this, [this](int value) {
        if (player_->IsOpen() && static_cast<uint32_t>(value) != player_->Position())
            player_->Seek(static_cast<uint32_t>(value));
    });
    // Fires only on a user choice. The index is checked against the player's bookmarks, and
    // bookmark frames are clamped by BookmarkFrame.
    connect(bookmarks_, &QComboBox::activated, this, [this](int index) {
        if (index >= 0 && static_cast<size_t>(index) < player_->Bookmarks().size())
            player_->Seek(player_->BookmarkFrame(player_->Bookmarks()[static_cast<size_t>(index)]));
        UpdateControls();
    });
    // UpdateControls runs every tick because the player thread moves the position and ends
    // playback on its own. Rescanning waits until the panel is visible.
    connect(timer_, &QTimer::timeout, this, [this] {
        if (++ticks_ % kRescanTicks == 0 && isVisible()) Rescan();
        UpdateControls();
    });
    Rescan();
    UpdateControls();
    timer_->start(kUpdateMs);
}

void RecordingsPanel::Rescan() {
    // Keeps the selection by its folder path, since the rows are rebuilt and may shift when
    // sequences are added.
    const QString selected =
        list_->currentItem() != nullptr ? list_->currentItem()->data(Qt::UserRole).toString() : QString();
    sequences_ = ListSequences(outputFolder_);
    // Blocks list signals while the rows are cleared and refilled, so the rebuild does not act as
    // a user selection.
    const QSignalBlocker block(list_);
    list_->clear();
    for (const SequenceInfo& info : sequences_) {
        auto* item = new QListWidgetItem(SequenceText(info), list_);
        item->setData(Qt::UserRole, info.folder);
        if (info.folder == selected) list_->setCurrentItem(item);
    }
}

// Row indices are used directly as indices into sequences_; this relies on Rescan keeping both in
// the same order.
bool RecordingsPanel::OpenRow(int row) {
    if (row < 0 || row >= static_cast<int>(sequences_.size())) return false;
    QString error;
    if (!player_->Open(sequences_[static_cast<size_t>(row)].folder, &error)) {
        // On failure the label shows the player's one-line error.
        current_->setText(error);
        return false;
    }
    current_->setText(SequenceText(sequences_[static_cast<size_t>(row)]));
    std::vector<int> marks;
    bookmarks_->clear();
    for (const CSequenceEvent& bookmark : player_->Bookmarks()) {
        const uint32_t frame = player_->BookmarkFrame(bookmark);
        marks.push_back(static_cast<int>(frame));
        bookmarks_->addItem(
            QStringLiteral("%1 at frame %2 %3").arg(bookmark.name, QString::number(frame), bookmark.timeText));
    }
    {
        // Open leaves the player at frame 0, so setting the range and value under the blocker
        // avoids a redundant Seek(0). A one-frame sequence gets the range 0..0.
        const QSignalBlocker block(slider_);
        slider_->setRange(0, static_cast<int>(player_->FrameCount()) - 1);
        slider_->setValue(0);
    }
    slider_->SetMarks(std::move(marks));
    UpdateControls();
    emit Opened();
    return true;
}

// Seeks to the smallest bookmark frame strictly after the position, wrapping to the smallest frame
// overall. Example: bookmarks at 40, 10 and 70. From position 40 it goes to 70; from 70 nothing is
// later, so it goes to 10.
void RecordingsPanel::JumpToNextBookmark() {
    if (!player_->IsOpen() || player_->Bookmarks().empty()) return;
    const uint32_t position = player_->Position();
    uint32_t target = player_->BookmarkFrame(player_->Bookmarks().front());
    uint32_t best = UINT32_MAX;
    for (const CSequenceEvent& bookmark : player_->Bookmarks()) {
        const uint32_t frame = player_->BookmarkFrame(bookmark);
        if (frame > position && frame < best) best = frame;
        target = std::min(target, frame);
    }
    player_->Seek(best != UINT32_MAX ? best : target);  // after the last, the first again
    UpdateControls();
}

void RecordingsPanel::UpdateControls() {
    const bool open = player_->IsOpen();
    play_->setEnabled(open);
    slider_->setEnabled(open);
    nextBookmark_->setEnabled(open && !player_->Bookmarks().empty());
    bookmarks_->setEnabled(open && !player_->Bookmarks().empty());
    play_->setText(player_->Playing() ? QStringLiteral("Pause") : QStringLiteral("Play"));
    if (!open) {
        position_->clear();
        return;
    }
    // While the user holds the handle, the player's position is not written back, so the handle
    // does not jump under the mouse. The blocker stops the write from seeking.
    if (!slider_->isSliderDown()) {
        const QSignalBlocker block(slider_);
        slider_->setValue(static_cast<int>(player_->Position()));
    }
    // Shown 1-based: position 0 of 90 frames reads "frame 1 of 90".
    position_->setText(QStringLiteral("frame %1 of %2").arg(player_->Position() + 1).arg(player_->FrameCount()));
}

}  // namespace corvana
