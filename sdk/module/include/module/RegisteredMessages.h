#pragma once
// The host application's registered window messages.
//
// A library that links this file registers the host's whole message vocabulary while it is
// loaded (static initialisation), in the order of the declarations below, and keeps each number
// in a process-wide variable. Every variable is 0 until then; after it, the same name always
// holds the same number as platform::RegisterWindowMessage(name) gives anyone else in the
// process. The plug-in posts two of them: WM_MOTION_DECTECTION_ON_STATIC_GET_FOCUS (colour
// swatch to its dialog) and WM_CORVANA_REFRESH_DOCKING_PANEL (docked dialog to the host).

#include "module/RegisteredMessageNames.h"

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

// Every other name of the list, once: WM_CORVANA_RESTART_APP, ..., WM_CORVANA_REFRESH_DOCKING_PANEL,
// ..., WM_CORVANA_MESSAGE_STOP_RECORDING.
#define CORVANA_DECLARE_MESSAGE(NAME) extern uint32_t WM_##NAME;
CORVANA_REGISTERED_MESSAGES(CORVANA_DECLARE_MESSAGE)
#undef CORVANA_DECLARE_MESSAGE
