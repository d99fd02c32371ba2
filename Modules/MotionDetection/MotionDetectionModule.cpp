#include "MotionDetectionModule.h"

CMotionDetectionModule::CMotionDetectionModule() {
    SetName(QStringLiteral("Motion Detection"));
    SetDLLName(QStringLiteral("MotionDetection.dll"));
}

CMotionDetectionModule::~CMotionDetectionModule() = default;
