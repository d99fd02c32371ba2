#pragma once
// CoreModule: the host's own module "CorvanaCore", one per workspace. It announces the host's
// five script events, which other modules bind their commands to:
//   "On Image Captured"       (image: CVarImage)  a live frame arrived
//   "On Sequence Image Read"  (image: CVarImage)  a frame of a played sequence was read
//   "On Query Save Image"     (save: CVarBool)    an image is about to be saved
//   "On Recording Started"                        a recording has started
//   "On Stop Recording"                           a recording has stopped
// The Fire operations run on the thread that calls them; events of one workspace are fired by its
// frame thread.

#include "module/CModule.h"
#include "script/CommandParam.h"
#include "script/ScriptVariable.h"

#include <vector>

class CScriptEvent;
class ZImage;

namespace corvana {

class CoreModule final : public CModule {
public:
    enum EventId : int32_t {
        kImageCaptured = 0,
        kSequenceImageRead = 1,
        kQuerySaveImage = 2,
        kRecordingStarted = 3,
        kStopRecording = 4,
    };

    CoreModule();
    ~CoreModule() override;  // deletes the events

    // Recompiles the five events (after other modules changed their line lists).
    void CompileEvents();

    // Fires the camera or the playback image event with `image`, which stays the caller's.
    // Allocates nothing: its argument list is built once (one firing thread at a time).
    void FireImage(ZImage* image, bool playback);
    // Fires "On Query Save Image" and returns its "save" value (true unless a command cleared it).
    bool FireQuerySave();
    void FireRecordingStarted();
    void FireStopRecording();

    // The event with this number.
    CScriptEvent* Event(EventId id) const;
    // True when the last image event fired had a command of `module` among its lines: the module
    // was handed that frame (a module listening to the other image event was not). Frame thread,
    // after FireImage.
    bool ImageReached(const CModule* module) const;

    // ---- CModule -------------------------------------------------------------------------------
    // Notes, for an image event, which modules its commands belong to (firing thread, under the
    // event's lock: the command list cannot change meanwhile).
    void OnEventScriptBegin(int32_t eventId, const CParamList& args) override;

private:
    CScriptEvent* events_[5] = {};
    std::vector<const CModule*> imageTakers_;  // frame thread: capacity kept, nothing allocated per frame
    CVarImage image_;       // the image events' argument, pointing at the frame while it is fired
    CParamList imageArgs_;  // {image_}
};

}  // namespace corvana
