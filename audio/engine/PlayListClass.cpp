// The playlist holds its three lists by value; nothing in the game fills or reads them.
#include "audio/engine/PlayListClass.h"
