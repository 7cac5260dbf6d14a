// --copy on a system whose clipboard lives as long as the program that placed it.
#pragma once

// Goes on in the background, apart from the terminal, so that the command returns at once while
// the clipboard is still served; false when it cannot.
bool ServeInBackground();
