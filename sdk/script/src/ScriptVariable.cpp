/*
 * CVarImage keeps its six timestamp fields as one set. SetTimestamp overwrites all of them from
 * its arguments, and GetTimestamp copies all of them out through references, with no checks or
 * conversion.
 */
#include "script/ScriptVariable.h"

void CVarImage::SetTimestamp(int32_t seconds, uint16_t milliseconds, uint16_t microseconds, uint16_t extra1,
                             uint16_t extra2, uint8_t flag) {
    seconds_ = seconds;
    milliseconds_ = milliseconds;
    microseconds_ = microseconds;
    extra1_ = extra1;
    extra2_ = extra2;
    flag_ = flag;
}

void CVarImage::GetTimestamp(int32_t& seconds, uint16_t& milliseconds, uint16_t& microseconds, uint16_t& extra1,
                             uint16_t& extra2, uint8_t& flag) const {
    seconds = seconds_;
    milliseconds = milliseconds_;
    microseconds = microseconds_;
    extra1 = extra1_;
    extra2 = extra2_;
    flag = flag_;
}
