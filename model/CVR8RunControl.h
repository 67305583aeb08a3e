#ifndef CVR8RUNCONTROL_H
#define CVR8RUNCONTROL_H

#include "ResultCodes.h"

// What the model's error hand-shake needs of a VR-8 measuring run: whether a
// measurement is running, stopping it, and whether the automatic sheet feed
// goes on after an error.  The VR-8 controller's side provides it; the model
// does not own it.
class CVR8RunControl
{
public:
    virtual ~CVR8RunControl() = default;

    // True when no measurement is running (the run was stopped or never began).
    virtual bool GetStopMeasurement() const = 0;
    // Stops the running measurement; nextFeed lets an auto-feed run go on with
    // the next sheet.  0 when the instrument accepted the stop.
    virtual FuncRetCode StopMeasurement(bool nextFeed) = 0;
    // True when the instrument is connected, its automatic feed continues after
    // an error on a sheet and the settings ask to continue.
    virtual bool IsAutoFeedMeasureContinue() = 0;
};

#endif // CVR8RUNCONTROL_H
