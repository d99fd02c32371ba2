#pragma once
// The host application's registered window messages.
//
// A library that links this file registers the host's whole message vocabulary while it is
// loaded (static initialisation), in the order of the declarations below, and keeps each number
// in a process-wide variable. Every variable is 0 until then; after it, the same name always
// holds the same number as platform::RegisterWindowMessage(name) gives anyone else in the
// process. The plug-in posts two of them: WM_MOTION_DECTECTION_ON_STATIC_GET_FOCUS (colour
// swatch to its dialog) and WM_CORVANA_REFRESH_DOCKING_PANEL (docked dialog to the host).

#include <cstdint>
#include <span>

// One registration: the registered name and the variable that holds its number.
struct CMessageRegistration {
    const char16_t* name;
    const uint32_t* number;
};

// The 109 registrations in the order they are made (106 names: the first is made four times).
std::span<const CMessageRegistration> RegisteredMessages();

// "MOTION_DECTECTION_ON_STATIC_GET_FOCUS" is registered four times, into four variables that
// hold the same number.
extern uint32_t WM_MOTION_DECTECTION_ON_STATIC_GET_FOCUS;
extern uint32_t WM_MOTION_DECTECTION_ON_STATIC_GET_FOCUS_2;
extern uint32_t WM_MOTION_DECTECTION_ON_STATIC_GET_FOCUS_3;
extern uint32_t WM_MOTION_DECTECTION_ON_STATIC_GET_FOCUS_4;
extern uint32_t WM_CORVANA_RESTART_APP;
extern uint32_t WM_CORVANA_DOCKINGDLG_DOCK;
extern uint32_t WM_CORVANA_DOCKINGDLG_UNDOCK;
extern uint32_t WM_CORVANA_DOCKINGDLG_SCROLLTO;
extern uint32_t WM_CORVANA_CHILDTABCHANGING;
extern uint32_t WM_CORVANA_CHILDTABCHANGED;
extern uint32_t WM_CORVANA_ASK_FOR_REFRESH;
extern uint32_t WM_CORVANA_ASK_FOR_DISPLAY;
extern uint32_t WM_CORVANA_REMOVE_DISPLAY;
extern uint32_t WM_CORVANA_UPDATE_DISPLAY;
extern uint32_t WM_CORVANA_FOCUS_DISPLAY;
extern uint32_t WM_CORVANA_ASK_FOR_DIALOG;
extern uint32_t WM_CORVANA_REMOVE_DIALOG;
extern uint32_t WM_CORVANA_UPDATE_DIALOG;
extern uint32_t WM_CORVANA_OPENSEQ_WORKSPACE;
extern uint32_t WM_CORVANA_ASK_FOR_CONTROL_REFRESH;
extern uint32_t WM_CORVANA_ASK_FOR_RELAX_REFRESH;
extern uint32_t WM_CORVANA_ASK_FOR_MANUALCONTROLS_REFRESH;
extern uint32_t WM_CORVANA_ASK_REFRESH_GUI;
extern uint32_t WM_CORVANA_HIGHLIGHT_SETUP;
extern uint32_t WM_CORVANA_SELECT_SETUP;
extern uint32_t WM_CORVANA_CLOSE_SETUP;
extern uint32_t WM_CORVANA_RENAME_SETUP;
extern uint32_t WM_CORVANA_SAVE_AND_CLOSE;
extern uint32_t WM_CORVANA_CLOSE_ALL_WORKSPACES;
extern uint32_t WM_CORVANA_START_RECORDING;
extern uint32_t WM_CORVANA_REFRESH_DOCKING_PANEL;
extern uint32_t WM_CORVANA_TOGGLE_MULTIDISPLAY;
extern uint32_t WM_CORVANA_TOGGLE_THUMBNAILS;
extern uint32_t WM_CORVANA_TOGGLE_MASTER_WORKSPACE;
extern uint32_t WM_CORVANA_SAVE_SEQUENCE_HISTORY;
extern uint32_t WM_CORVANA_VALIDATE_LAST_SEQUENCE_HISTORY;
extern uint32_t WM_CORVANA_OPEN_WORKSPACE_AND_SEQUENCE;
extern uint32_t WM_CORVANA_GO_FULLSCREEN;
extern uint32_t WM_CORVANA_QUIT_FULLSCREEN;
extern uint32_t WM_CORVANA_NOTIFICATION;
extern uint32_t WM_CORVANA4_ADJUSTMENT_PROP_REFRESH_SLIDER;
extern uint32_t WM_CORVANA4_ADJUSTMENT_PROP_REFRESH_EDIT;
extern uint32_t WM_CORVANA4_ADJUSTMENT_PROP_REFRESH_LIST;
extern uint32_t WM_CORVANA4_ADJUSTMENT_PROP_REFRESH_AUTOBUTTON;
extern uint32_t WM_CORVANA4_ADJUSTMENT_PROP_ONESHOT_MSG;
extern uint32_t WM_CORVANA4__REPEAT_BUTTON_TRIGGER;
extern uint32_t WM_CORVANA4_GRABBER_RELOAD_MSG;
extern uint32_t WM_CORVANA4_GRABBER_UNLOAD_MSG;
extern uint32_t WM_CORVANA4_GRABBER_RESTREAM_MSG;
extern uint32_t WM_CORVANA4_GRABBER_PAUSE_STREAM_MSG;
extern uint32_t WM_CORVANA4_GRABBER_RESUME_STREAM_MSG;
extern uint32_t WM_EXT_REWIND;
extern uint32_t WM_EXT_FASTFORWARD;
extern uint32_t WM_EXT_STEP_BACK;
extern uint32_t WM_EXT_STEP_FORWARD;
extern uint32_t WM_EXT_PLAY;
extern uint32_t WM_EXT_PAUSE;
extern uint32_t WM_EXT_START_RECORDING;
extern uint32_t WM_EXT_STOP_RECORDING;
extern uint32_t WM_EXT_MARKER_BEGIN;
extern uint32_t WM_EXT_MARKER_END;
extern uint32_t WM_EXT_MARKER_GOTO_BEGIN;
extern uint32_t WM_EXT_MARKER_GOTO_END;
extern uint32_t WM_EXT_MARKER_RESET;
extern uint32_t WM_EXT_ENABLE_DISPLAY;
extern uint32_t WM_EXT_DISABLE_DISPLAY;
extern uint32_t WM_EXT_ENABLE_BAYER;
extern uint32_t WM_EXT_DISABLE_BAYER;
extern uint32_t WM_EXT_BAYER_PATTERN_BGGR;
extern uint32_t WM_EXT_BAYER_PATTERN_GBRG;
extern uint32_t WM_EXT_BAYER_PATTERN_GRGB;
extern uint32_t WM_EXT_BAYER_PATTERN_RGGB;
extern uint32_t WM_EXT_NEW_SEQUENCE_AUTO;
extern uint32_t WM_EXT_CLOSE_SEQUENCE;
extern uint32_t WM_EXT_GOTO_FRAME;
extern uint32_t WM_EXT_GOTO_TIME;
extern uint32_t WM_EXT_GOTO_LTC;
extern uint32_t WM_EXT_START_RECORDING_DELAYED;
extern uint32_t WM_EXT_STOP_RECORDING_DELAYED;
extern uint32_t WM_EXT_START_RECORDING_LTC;
extern uint32_t WM_EXT_STOP_RECORDING_LTC;
extern uint32_t WM_EXT_NEW_SEQUENCE_NAMED;
extern uint32_t WM_EXT_NEW_SEQUENCE_FULLPATH;
extern uint32_t WM_EXT_NEW_JPEG_LTC_LOCALPATH;
extern uint32_t WM_EXT_OPEN_SEQUENCE;
extern uint32_t WM_EXT_EXPORT;
extern uint32_t WM_EXT_LOOP_RECORDING;
extern uint32_t WM_EXT_START_PULSEGEN;
extern uint32_t WM_EXT_STOP_PULSEGEN;
extern uint32_t WM_EXT_NEW_AVI_AUTO;
extern uint32_t WM_EXT_NEW_AVI_NAMED;
extern uint32_t WM_EXT_NEW_IMAGES_AUTO;
extern uint32_t WM_EXT_OPEN_AVI;
extern uint32_t WM_EXT_NEW_MOV_AUTO;
extern uint32_t WM_EXT_NEW_MOV_NAMED;
extern uint32_t WM_EXT_SWITCH_TO_LIVE;
extern uint32_t WM_EXT_SWITCH_TO_PLAYBACK;
extern uint32_t WM_EXT_SNAP_FRAME;
extern uint32_t WM_EXT_LOAD_GRABBER;
extern uint32_t WM_EXT_UNLOAD_GRABBER;
extern uint32_t WM_EXT_RELOAD_GRABBER;
extern uint32_t WM_EXT_ENABLE_GRAB;
extern uint32_t WM_EXT_DISABLE_GRAB;
extern uint32_t WM_EXT_MEDIA_STREAMER_START;
extern uint32_t WM_EXT_MEDIA_STREAMER_STOP;
extern uint32_t WM_EXT_MATRIX_SWITCH_CAPTURE;
extern uint32_t WM_EXT_MATRIX_SWITCH_PLAYBACK;
extern uint32_t WM_CORVANA_MESSAGE_START_RECORDING;
extern uint32_t WM_CORVANA_MESSAGE_STOP_RECORDING;
