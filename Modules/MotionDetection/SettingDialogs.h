#pragma once
// The setting sections of the main dialog: one per measure (CArgSettingDlg) and the trigger
// section. Each measure's section keeps the chart values that the evaluation feeds it from the
// detection worker; the values are stored under a lock and the repaint is handed to the
// interface thread, so the worker never touches a widget.

#include <QDialog>
#include <QList>
#include <atomic>
#include <mutex>
#include <vector>

class CMotionDetectionModule;
class QLineEdit;

class CArgSettingDlg : public QDialog {
public:
    explicit CArgSettingDlg(CMotionDetectionModule* module, QWidget* parent = nullptr);

    virtual void AddValue(double value, int series) = 0;           // worker thread: one measured value
    virtual void ClearValues(int series) = 0;                      // empties the chart
    virtual double GetThreshold(int series) = 0;                   // the threshold the chart draws
    virtual void SetThreshold(double value, int series) = 0;       // sets the chart's threshold line
    virtual void ValueHook(double, int) {}                         // unused hook
    virtual void EnableControls(bool) {}                           // detection off (true) or on (false)
    virtual void RefreshFromSettings() {}                          // shows the module's settings

    // Enter and Escape never end a section.
    void accept() override {}
    void reject() override {}

protected:
    CMotionDetectionModule* Module;
};

// Values a chart shows: rings of `capacity` values per series, read oldest first. Pushing
// never allocates. Thread-safe.
class CChartValues {
public:
    explicit CChartValues(int seriesCount, int capacity = 4096);
    bool Push(int series, double value);  // false for a series it does not have
    void Clear(int series);
    QList<double> Values(int series) const;

private:
    struct Ring {
        std::vector<double> values;
        size_t next = 0;   // where the next value goes
        size_t count = 0;  // values held
    };
    mutable std::mutex mutex_;
    std::vector<Ring> series_;
};

// A measure's section with a chart of `seriesCount` series and a threshold per series.
class CChartSettingDlg : public CArgSettingDlg {
public:
    CChartSettingDlg(CMotionDetectionModule* module, int seriesCount, QWidget* parent = nullptr);

    void AddValue(double value, int series) override;
    void ClearValues(int series) override;
    double GetThreshold(int series) override;
    void SetThreshold(double value, int series) override;

    QList<double> Values(int series) const { return values_.Values(series); }

private:
    CChartValues values_;
    std::vector<double> thresholds_;
    std::atomic<bool> repaintPending_{false};  // set by AddValue, taken by the repaint timer
};

class CMeanGraySettingDlg final : public CChartSettingDlg {
public:
    explicit CMeanGraySettingDlg(CMotionDetectionModule* module, QWidget* parent = nullptr)
        : CChartSettingDlg(module, 1, parent) {}
};

class CAbsDiffSettingDlg final : public CChartSettingDlg {
public:
    explicit CAbsDiffSettingDlg(CMotionDetectionModule* module, QWidget* parent = nullptr)
        : CChartSettingDlg(module, 2, parent) {}
};

class CEdgeDetectionSettingDlg final : public CChartSettingDlg {
public:
    explicit CEdgeDetectionSettingDlg(CMotionDetectionModule* module, QWidget* parent = nullptr)
        : CChartSettingDlg(module, 1, parent) {}
};

class CAdaptiveEdgeDetectionSetting final : public CChartSettingDlg {
public:
    explicit CAdaptiveEdgeDetectionSetting(CMotionDetectionModule* module, QWidget* parent = nullptr)
        : CChartSettingDlg(module, 1, parent) {}
};

// The trigger section: how many frames in a row must meet the condition.
class CAlarmSettingDlg final : public QDialog {
public:
    explicit CAlarmSettingDlg(CMotionDetectionModule* module, QWidget* parent = nullptr);

    // Shows TriggerFrames in the frame count field.
    void RefreshFromSettings();
    // Reads the field: a positive number becomes TriggerFrames; anything else shows the setting again.
    void CommitFrames();
    QLineEdit* FramesEdit() const { return framesEdit_; }

    void accept() override {}
    void reject() override {}

    // The leading integer of a text as the C library's wide atoi reads it: blanks, a sign, digits
    // up to the first other character; 0 without digits. Saturates instead of overflowing.
    static int32_t LeadingInteger(const QString& text);

private:
    CMotionDetectionModule* Module;
    QLineEdit* framesEdit_;
};
