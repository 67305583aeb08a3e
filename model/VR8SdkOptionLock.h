#pragma once

// Private to the VR-8 controller's sources: the lock around the SDK's colour
// options, which the SDK keeps once for the whole process.

#include <QRecursiveMutex>

// Setting the options and calculating under them is one step for every
// thread; hold this lock across both.
QRecursiveMutex& SdkOptionLock();
