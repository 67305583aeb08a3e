// Part of the shared library only: its process-wide objects are created when it is loaded.
#include "LxLibrary.h"

namespace {

const bool s_loaded = (lxapi::Library(), true);

} // namespace
