/*
 * Defines every message variable as 0, then registers each name through the platform during static
 * initialisation, in table order, writing the number it gets back into that name's variable.
 * RegisteredMessages exposes the table read-only.
 */
#include "module/RegisteredMessages.h"

#include "platform/WindowMessages.h"

#include <QString>
#include <iterator>

uint32_t WM_MOTION_DECTECTION_ON_STATIC_GET_FOCUS = 0;
uint32_t WM_MOTION_DECTECTION_ON_STATIC_GET_FOCUS_2 = 0;
uint32_t WM_MOTION_DECTECTION_ON_STATIC_GET_FOCUS_3 = 0;
uint32_t WM_MOTION_DECTECTION_ON_STATIC_GET_FOCUS_4 = 0;
#define CORVANA_DEFINE_MESSAGE(NAME) uint32_t WM_##NAME = 0;
CORVANA_REGISTERED_MESSAGES(CORVANA_DEFINE_MESSAGE)
#undef CORVANA_DEFINE_MESSAGE

namespace {

// Each list entry becomes a UTF-16 literal of its own name plus the address of its WM_ variable,
// so a name always pairs with its own variable.
#define CORVANA_REGISTRATION(NAME) {u"" #NAME, &WM_##NAME},

constexpr CMessageRegistration kRegistrations[] = {
    {u"MOTION_DECTECTION_ON_STATIC_GET_FOCUS", &WM_MOTION_DECTECTION_ON_STATIC_GET_FOCUS},
    {u"MOTION_DECTECTION_ON_STATIC_GET_FOCUS", &WM_MOTION_DECTECTION_ON_STATIC_GET_FOCUS_2},
    {u"MOTION_DECTECTION_ON_STATIC_GET_FOCUS", &WM_MOTION_DECTECTION_ON_STATIC_GET_FOCUS_3},
    {u"MOTION_DECTECTION_ON_STATIC_GET_FOCUS", &WM_MOTION_DECTECTION_ON_STATIC_GET_FOCUS_4},
    CORVANA_REGISTERED_MESSAGES(CORVANA_REGISTRATION)};

#undef CORVANA_REGISTRATION

// The four focus entries and the shared list together must make 109 entries, or the build fails.
static_assert(std::size(kRegistrations) == 109);

// Registers every name, in table order, while the library is loaded. The variables are defined
// above as non-const; the table only hands them out read-only.
struct CMessageRegistrar {
    CMessageRegistrar() {
        for (const CMessageRegistration& registration : kRegistrations)
            *const_cast<uint32_t*>(registration.number) =
                platform::RegisterWindowMessage(QString::fromUtf16(registration.name));
    }
};

// The zero values are constant-initialised, so every variable is already 0 before this constructor
// writes to it.
const CMessageRegistrar registrar;

}  // namespace

std::span<const CMessageRegistration> RegisteredMessages() { return kRegistrations; }
