// cTervanFactory: the registry of opened instruments.  The registered device objects live in the
// library's list (ListOfTervan, in order of opening); the address of each is its handle.
#pragma once

#include "cITervanSDK.h"

class cTervanFactory {
public:
    static cTervanFactory& GetInstance();

    // Creates a device object, opens the next instrument with it and registers it: 0, or 13 when
    // nothing could be opened (or no memory was left, then *handle is set to null).
    int32_t ProductHandle(void** handle);
    // Closes and removes the device of handle; an unknown handle changes nothing.
    void CloseHandle(void* handle);
    int Count() const;
    // The i-th registered device in order of opening (i below 0: the first); null beyond the count.
    cITervanSDK* GetHandle(int i) const;
    // The registered device whose address is handle, or null: no export dereferences a handle that
    // is not registered.
    cITervanSDK* Find(void* handle) const;
};
