#pragma once
// The Zorvex imaging library: images, gray conversion, motion measures, overlays, viewer drawing,
// sequences and timestamps.
#include "zorvex/ZImage.h"
#include "zorvex/ZMotionDetection.h"
#include "zorvex/ZSequence.h"
#include "zorvex/ZTimestamp.h"
#include "zorvex/ZViewer.h"
