#pragma once
// CHistogramCtrl: the recent history of one measure as a row of thin vertical bars (2 pixels
// wide, 1 apart), newest at one edge, with a column of up to 10 text labels, a 25 % grid in dark
// green and a threshold line. Paints through CMemDC.
//
// Threads: PushValue may be called from the detection worker: it stores the value in the ring
// under a short lock (no allocation) and the chart repaints on the interface thread within one
// timer tick (FeedInterval). Everything else runs on the interface thread. A paint shows the
// newest value or the one before it.

#include "controls/Edges.h"

#include <QBasicTimer>
#include <QImage>
#include <QString>
#include <QWidget>
#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

class CHistogramCtrl : public QWidget {
    Q_OBJECT

public:
    static constexpr int MaxLabels = 10;
    static constexpr int FeedInterval = 20;  // milliseconds between repaints of values from other threads

    // The ring holds as many values as the primary screen is wide in pixels.
    explicit CHistogramCtrl(QWidget* parent = nullptr);
    ~CHistogramCtrl() override;

    // Public settings, set directly on the interface thread when the owner initialises the chart
    // (the setters below also repaint).
    std::array<QString, MaxLabels> Labels;  // label texts
    int LabelCount = 0;                     // labels drawn (at most MaxLabels)
    int LabelWidth = 0;                     // width of the label column in pixels
    double FullScale = 100.0;               // value drawn at full bar height
    bool LabelsLeft = true;                 // label column at the left (else at the right)
    bool NewestLeft = true;                 // newest bar at the left edge of the bar area (else at the right)
    uint32_t BarColor;                      // bars (colour value, red in byte 0); the palette's light button colour
    uint32_t ThresholdColor;                // threshold line; the palette's link colour
    uint32_t FaceColor;                     // background; the palette's button colour
    double Threshold = 0.0;                 // threshold line value; a negative value hides it

    // Any thread. Advances the write position by one (wrapping to 0 at ValueCount) and stores x
    // there; the chart repaints. Never allocates.
    void PushValue(double x);
    // Every value 0 and the write position 0 (no repaint).
    void ClearValues();
    // Stores the threshold and repaints.
    void SetThreshold(double x);

    // Setters that store and repaint.
    void SetLabelsLeft(bool left);
    void SetNewestLeft(bool left);
    void SetFullScale(double fullScale);
    void SetFaceColor(uint32_t color);
    void SetBarColor(uint32_t color);
    void SetThresholdColor(uint32_t color);
    // Label i (0..MaxLabels - 1); LabelCount and LabelWidth as given (LabelCount kept within 0..MaxLabels).
    void SetLabel(int i, const QString& text);
    void SetLabels(int count, int width);

    // The ring (interface thread, or any thread for a consistent read under the lock).
    int ValueCount() const { return static_cast<int>(values.size()); }
    int WritePos() const;
    double Value(int index) const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    mutable std::mutex valuesLock;  // guards values and writePos
    std::vector<double> values;
    int writePos = 0;
    std::vector<double> newestFirst;  // paint's copy of the visible values, interface thread only
    std::atomic<bool> pushed{false};  // a value arrived from another thread since the last paint
    const std::thread::id interfaceThread;
    QBasicTimer feedTimer;
    QImage buffer;  // CMemDC's image, kept between paints
};
