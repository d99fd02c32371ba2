#pragma once
// CMotionDetectionModule: the motion detection plug-in's module, one per workspace. Besides its
// CModule role it is the shared settings and state record: the dialogs write the settings on the
// interface thread, the detection worker reads them per frame, the host's command calls change
// the trigger flags. Every field is read and written whole (atomics); no ordering between
// fields is implied.
//
// Its jobs, each in a file named after it: MotionDetectionModule.cpp (construction, destruction,
// the activity query), SettingsPersistence.cpp (LoadSettings, SaveSettings over SettingsTable.cpp),
// ScriptCommands.cpp (the commands, event bindings and bookmarks), ImageIntake.cpp (Start, the
// image binding and the frame intake) and DetectionEvaluation.cpp (EvaluateFrame and the trigger).

#include "MotionDetectionTypes.h"
#include "module/CModule.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

class CMotionDetectionDlg;
class CMotionDetectionROIDlg;
class CMotionDetectionDisplay;
class CRawImageManager;

class CWorkspace;
class ZImage;

class CMotionDetectionModule final : public CModule {
public:
    // Command numbers.
    enum : int32_t { CMD_MOTION_DETECT = 0, CMD_QUERY_SAVE = 1, CMD_RECORD_START = 2, CMD_RECORD_STOP = 3 };

    CMotionDetectionModule();
    // Detaches from the host's events, saves the settings, stops the worker, then frees the
    // dialogs, the display and the reference record.
    ~CMotionDetectionModule() override;

    // ---- Slots ------------------------------------------------------------------------------
    void CreateCommands() override;  // "Motion Detect", "Query Save", "Record Start", "Record Stop"
    void Start() override;           // docks, registers the display, loads settings, binds events
    void LoadSettings() override;    // from "Setups\<workspace>\Motion Detection" and "GUI"
    void SaveSettings() override;    // the nineteen values
    bool ExecuteCommand(int32_t commandId, const CParamList& params, const CParamList& eventArgs) override;
    int32_t GetEventCount() override;  // 3
    void GetEventInfo(CEventBinding& record, int32_t index) override;
    void StopMarking(int32_t) override;  // clears MarkFramesActive under ModuleLock
    // Commands enabled, detection on, frames the worker has measured (any thread).
    bool QueryActivity(CModuleActivity& activity) const override;

    // ---- Detection --------------------------------------------------------------------------
    // Judges one measured frame (worker thread): counts frames meeting the condition, runs the
    // trigger action at TriggerFrames and feeds the setting dialog's chart.
    void EvaluateFrame(int32_t x, int32_t y, int32_t w, int32_t h, int32_t maxGray, double value, double level);
    // Posts a click of the main dialog's Detect button (any thread).
    void RequestDetectToggle();
    // Moves the image binding to the camera (true) or playback (false) event of "CorvanaCore".
    void SetImageSource(bool fromCamera);
    // The profile section of this module's settings.
    QString SettingsSection() const;

    // Settings and run-time state. Percent values are 0.0..100.0.
    std::atomic<bool> RoiDialogShown{false};                       // the ROI dialog is docked
    std::atomic<bool> SourceFromCamera{true};                      // frames from live capture (else playback)
    std::atomic<bool> PrePostOnceArmed{true};                      // "Pre/Post Once" may fire
    std::atomic<int32_t> MonitorGrayType{GRAY_ABOVE_THRESHOLD};    // eMonitorGrayType
    std::atomic<double> MonitorThresholdRelate{30.0};              // percent of the ROI area, measures 1..3
    std::atomic<int32_t> TriggerFrames{1};                         // consecutive frames before the trigger acts
    std::atomic<int32_t> TriggerType{TRIGGER_RECORD_START};        // eTriggerType
    std::atomic<bool> OverlayColor{false};                         // edge measures paint their edges
    std::atomic<uint32_t> Color{255};                              // overlay colour: red byte 0, green 1, blue 2
    std::atomic<int32_t> MotionDetectionMode{Z_MOTION_MEAN_GRAY};  // the measure, eZMotionDetectionMode
    std::atomic<double> MinGrayLevel{20.0};                        // stored and loaded only
    std::atomic<double> MaxGrayLevel{50.0};                        // mean gray threshold, percent of maximum gray
    std::atomic<int32_t> SolbelMode{Z_SOBEL_VERTICAL};             // eZSobelMode: "Vertical", "Horizontal", "Both"
    std::atomic<bool> RefByPrevious{true};         // abs diff against the previous frame (else the reference)
    std::atomic<double> AbsDiffThreshold{50.0};    // per-pixel threshold of measure 1
    std::atomic<bool> ResetPreviousImage{true};    // measure 1 primes on the next frame
    std::atomic<bool> ResetBackgroundImage{true};  // measure 3 primes on the next frame
    std::atomic<double> AdaptureThreshold{15.0};   // threshold of measure 3
    std::atomic<int32_t> OffsetX{0};               // ROI left
    std::atomic<int32_t> OffsetY{20};              // ROI top
    std::atomic<int32_t> Width{0};                 // ROI width; 0 = whole image
    std::atomic<int32_t> Height{0};                // ROI height; 0 = whole image
    std::atomic<int32_t> ConsecutiveCount{0};      // frames in a row meeting the condition

    CScriptCommandInfo* MotionDetectCommand = nullptr;  // "Motion Detect"
    CScriptCommandInfo* QuerySaveCommand = nullptr;     // "Query Save"
    CScriptCommandInfo* RecordStartCommand = nullptr;   // "Record Start"
    CScriptCommandInfo* RecordStopCommand = nullptr;    // "Record Stop"

    std::atomic<bool> SubscribedToCamera{false};  // bound to the camera image event
    std::atomic<bool> TriggerFired{true};         // latch after a record or pre/post action
    std::mutex ModuleLock;                        // StopMarking against the start of EvaluateFrame
    std::atomic<bool> MarkFramesActive{false};    // saved images get a detection bookmark
    std::atomic<int32_t> LastFrameSeconds{0};     // timestamp of the last frame handed in
    std::atomic<uint16_t> LastFrameMilliseconds{0};
    std::atomic<uint16_t> LastFrameMicroseconds{0};
    std::atomic<bool> CommandsEnabled{false};  // set one second after Start
    std::atomic<bool> DetectOn{false};         // detection is running
    std::atomic<bool> ShowAsUTC{false};        // bookmark times in UTC (from "GUI")
    std::atomic<bool> Broadcast{false};        // trigger target: all workspaces

    CMotionDetectionDlg* MainDialog = nullptr;
    CMotionDetectionROIDlg* RoiDialog = nullptr;
    CMotionDetectionDisplay* Display = nullptr;
    CRawImageManager* ReferenceImage = nullptr;

private:
    bool TriggerAction(CWorkspace* target, int32_t type, bool fired, bool prePostArmed);
    // Calls `action` on every trigger target: all workspaces in host order with Broadcast, else
    // the own workspace.
    template <typename Action>
    void ForEachTarget(Action action);
    void AddBookmark(CWorkspace* target);
    void FeedChart(int32_t mode, int64_t area, int32_t maxGray, double value, double level);
    QString ImageBindingLine() const;
    void EditImageBinding(const QString& eventName, bool add);
    void DetachImageBinding();
    // Keeps the frame's timestamp and hands the frame to the display (command "Motion Detect").
    void IntakeFrame(const ZImage* frame);
    void StopStartDelay();

    bool settingsLoaded_ = false;  // LoadSettings has run: there is something of the user's to save
    std::thread startDelay_;       // enables commands one second after Start
    std::mutex startDelayMutex_;
    std::condition_variable startDelayWake_;
    bool startDelayStop_ = false;
};
