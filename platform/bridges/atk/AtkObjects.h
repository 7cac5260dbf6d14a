// ATK objects over the program's accessible objects: one GObject per object, of a type that
// offers the interfaces the object has (component always; action, text and editable text, or
// image where the object has them).
#pragma once

#include "platform/api/Accessibility.h"

#include <atk/atk.h>
#include <string>

namespace win32::atk {

class BridgeHost;

// The wrapper of an object, made on first use and kept until the object is destroyed; null for
// null. The reference belongs to the table.
AtkObject* Wrap(AccessibleObject* object);
// The object is gone: its wrapper becomes defunct and leaves the table.
void Forget(AccessibleObject* object);
// The application: the root of the tree, whose children are the shown windows.
AtkObject* ApplicationObject(BridgeHost* host = nullptr);
AccessibleObject* Unwrap(AtkObject* atk);

AtkRole AtkRoleOf(AccessibleRole role);
AtkStateType AtkStateOf(AccessibleState state);

std::string ToUtf8(std::u16string_view text);
std::u16string ToUtf16(const char* text, int bytes = -1);
// Offsets in characters (code points) and in UTF-16 units of a text.
int CharactersBefore(std::u16string_view text, int units);
int UnitsBefore(std::u16string_view text, int characters);

} // namespace win32::atk
