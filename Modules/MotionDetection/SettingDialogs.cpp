/*
 * Implements the sections of the main settings dialog: a base section that embeds as a child
 * widget, a per-series ring of recent chart values, a chart section that repaints on a timer, and
 * the trigger section that edits TriggerFrames. AddValue pushes into CChartValues under its mutex
 * and only raises repaintPending_; the 33 ms timer on the interface thread turns that flag into
 * one repaint. The trigger section reads the leading integer of its edit and writes back only
 * positive counts.
 */
#include "SettingDialogs.h"

#include "MotionDetectionModule.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <algorithm>
#include <limits>

CArgSettingDlg::CArgSettingDlg(CMotionDetectionModule* module, QWidget* parent) : QDialog(parent), Module(module) {
    // Qt::Widget makes the dialog a plain child widget rather than a window of its own.
    setWindowFlags(Qt::Widget);
}

// ---- Chart values ---------------------------------------------------------------------------

CChartValues::CChartValues(int seriesCount, int capacity) : series_(seriesCount) {
    // A capacity below 1 becomes 1, so the modulo in Push never divides by zero.
    for (Ring& ring : series_) ring.values.resize(static_cast<size_t>(std::max(capacity, 1)));
}

bool CChartValues::Push(int series, double value) {
    std::lock_guard lock(mutex_);
    if (series < 0 || series >= static_cast<int>(series_.size())) return false;
    Ring& ring = series_[series];
    // Example with capacity 3: after pushing a, b, c, d the buffer holds [d, b, c], next is 1 and
    // count stays 3.
    ring.values[ring.next] = value;
    ring.next = (ring.next + 1) % ring.values.size();
    ring.count = std::min(ring.count + 1, ring.values.size());
    return true;
}

void CChartValues::Clear(int series) {
    std::lock_guard lock(mutex_);
    // Only the indices are reset; the old numbers stay in the buffer but Values no longer reads
    // them.
    if (series >= 0 && series < static_cast<int>(series_.size())) series_[series].next = series_[series].count = 0;
}

QList<double> CChartValues::Values(int series) const {
    std::lock_guard lock(mutex_);
    QList<double> out;
    if (series < 0 || series >= static_cast<int>(series_.size())) return out;
    const Ring& ring = series_[series];
    const size_t size = ring.values.size();
    out.reserve(static_cast<qsizetype>(ring.count));
    // Oldest first: the start is next - count, with size added so the unsigned index never wraps
    // below zero. For the buffer [d, b, c] with next 1, count 3 and size 3 the indices are 1, 2,
    // 0, giving b, c, d.
    for (size_t i = 0; i < ring.count; ++i) out.append(ring.values[(ring.next + size - ring.count + i) % size]);
    return out;
}

// ---- Chart sections -------------------------------------------------------------------------

CChartSettingDlg::CChartSettingDlg(CMotionDetectionModule* module, int seriesCount, QWidget* parent)
    : CArgSettingDlg(module, parent), values_(seriesCount), thresholds_(seriesCount, 0.0) {
    // New values are shown at most 30 times a second, on the interface thread.
    auto* repaintTimer = new QTimer(this);
    connect(repaintTimer, &QTimer::timeout, this, [this] {
        // exchange reads and clears the flag in one step, so a value pushed during this repaint
        // sets it again and is shown on the next tick.
        if (repaintPending_.exchange(false)) update();
    });
    repaintTimer->start(33);
}

void CChartSettingDlg::AddValue(double value, int series) {
    // Only a flag crosses to the interface thread: nothing is allocated per value.
    if (values_.Push(series, value)) repaintPending_ = true;
}

void CChartSettingDlg::ClearValues(int series) {
    values_.Clear(series);
    // Clearing repaints at once instead of waiting for the timer.
    update();
}

double CChartSettingDlg::GetThreshold(int series) {
    // A series outside the dialog's range reads as 0.0.
    return series >= 0 && series < static_cast<int>(thresholds_.size()) ? thresholds_[series] : 0.0;
}

void CChartSettingDlg::SetThreshold(double value, int series) {
    if (series < 0 || series >= static_cast<int>(thresholds_.size())) return;
    thresholds_[series] = value;
    update();
}

// ---- Trigger section ------------------------------------------------------------------------

CAlarmSettingDlg::CAlarmSettingDlg(CMotionDetectionModule* module, QWidget* parent)
    : QDialog(parent), Module(module), framesEdit_(new QLineEdit(this)) {
    setWindowFlags(Qt::Widget);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Generate Event After"), this));
    layout->addWidget(framesEdit_);
    layout->addWidget(new QLabel(QStringLiteral("Img Verify Condition"), this));
    connect(framesEdit_, &QLineEdit::editingFinished, this, [this] { CommitFrames(); });
    RefreshFromSettings();
}

void CAlarmSettingDlg::RefreshFromSettings() { framesEdit_->setText(QString::number(Module->TriggerFrames)); }

void CAlarmSettingDlg::CommitFrames() {
    const int32_t frames = LeadingInteger(framesEdit_->text());
    // Zero, negative or non-numeric text (which parses as 0) puts the current setting back into
    // the edit; only a positive count is stored.
    if (frames <= 0) RefreshFromSettings();
    else Module->TriggerFrames = frames;
}

// Skips leading spaces and tabs, takes one optional sign, then digits up to the first non-digit,
// saturating at the 32-bit limits: "  12ab" gives 12, "abc" gives 0, "-99999999999" gives
// INT32_MIN.
int32_t CAlarmSettingDlg::LeadingInteger(const QString& text) {
    int i = 0;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t')) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';
    int64_t value = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        value = value * 10 + (text[i].unicode() - u'0');
        if (value > std::numeric_limits<int32_t>::max()) return negative ? std::numeric_limits<int32_t>::min()
                                                                         : std::numeric_limits<int32_t>::max();
    }
    return static_cast<int32_t>(negative ? -value : value);
}
