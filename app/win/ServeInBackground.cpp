// Windows keeps what is placed on its clipboard after the program ends: there is nothing to
// serve in the background, and a driver hands the clipboard over before this is reached.
#include "app/ServeInBackground.h"

bool ServeInBackground() {
    return false;
}
