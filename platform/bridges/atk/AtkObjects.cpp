// ATK objects over the program's accessible objects.
#include "platform/bridges/atk/AtkObjects.h"
#include "platform/bridges/atk/AtkBridge.h"

#include <algorithm>
#include <array>
#include <unordered_map>
#include <utility>

namespace win32::atk {
namespace {

// Presents the program's accessible objects to ATK as GObjects. Wrap finds or creates the one
// wrapper for an object, with a GType whose interfaces suit it, and Forget cuts the link when the
// object dies; a shared table holds these pairs. ATK's calls arrive through the function tables
// filled in here, go back to the program's object by way of ObjectOf or TextOf, and get neutral
// answers once that link is null. Above the top-level windows stands a separate application
// object, whose children come from the host. Text offsets are converted between ATK's characters
// and the program's UTF-16 units in both directions.
struct VelloraAtk {
    // Must stay the first member: GObject treats the instance as an AtkObject at the same address.
    AtkObject parent;
    // Not owned. Wrap sets it and Forget nulls it, after which the wrapper may live on in the
    // hands of whoever still holds a reference.
    AccessibleObject* object;
};
struct VelloraAtkClass {
    AtkObjectClass parent;
};

// The typed wrapper's object, null once it is defunct.
AccessibleObject* ObjectOf(gpointer instance) {
    return instance != nullptr ? reinterpret_cast<VelloraAtk*>(instance)->object : nullptr;
}

AccessibleText* TextOf(gpointer instance) {
    AccessibleObject* object = ObjectOf(instance);
    return object != nullptr ? object->Text() : nullptr;
}

// Keeps a string for ATK to borrow in one of the object's own fields.
const gchar* Keep(gchar*& field, const std::u16string& text) {
    // The previous string dies here, so a borrowed pointer lasts until the same field is filled
    // again. On first use the field is null, which g_free accepts.
    g_free(field);
    field = g_strdup(ToUtf8(text).c_str());
    return field;
}

const gchar* GetName(AtkObject* atk) {
    AccessibleObject* object = ObjectOf(atk);
    return object != nullptr ? Keep(atk->name, object->Name()) : "";
}

const gchar* GetDescription(AtkObject* atk) {
    AccessibleObject* object = ObjectOf(atk);
    return object != nullptr ? Keep(atk->description, object->Description()) : "";
}

// A top-level object has no parent in the program, so the application stands in; a defunct object
// gets null, which GetIndexInParent turns into -1.
AtkObject* GetParent(AtkObject* atk) {
    AccessibleObject* object = ObjectOf(atk);
    if (object == nullptr)
        return nullptr;
    AccessibleObject* parent = object->Parent();
    return parent != nullptr ? Wrap(parent) : ApplicationObject();
}

gint GetChildCount(AtkObject* atk) {
    AccessibleObject* object = ObjectOf(atk);
    return object != nullptr ? object->ChildCount() : 0;
}

// Wrap returns a borrowed pointer while ATK expects a reference of its own, hence the extra ref.
AtkObject* RefChild(AtkObject* atk, gint index) {
    AccessibleObject* object = ObjectOf(atk);
    AtkObject* child = object != nullptr ? Wrap(object->Child(index)) : nullptr;
    return child != nullptr ? ATK_OBJECT(g_object_ref(child)) : nullptr;
}

// Searches the parent's children for this wrapper. Comparing pointers is enough because Wrap gives
// the same wrapper for the same object. Each child comes with a reference that has to be dropped
// before the loop goes on or returns. A window absent from the host's list yields -1.
gint GetIndexInParent(AtkObject* atk) {
    AtkObject* parent = GetParent(atk);
    if (parent == nullptr)
        return -1;
    const gint count = atk_object_get_n_accessible_children(parent);
    for (gint i = 0; i < count; ++i) {
        AtkObject* child = atk_object_ref_accessible_child(parent, i);
        const bool found = child == atk;
        if (child != nullptr)
            g_object_unref(child);
        if (found)
            return i;
    }
    return -1;
}

AtkRole GetRole(AtkObject* atk) {
    AccessibleObject* object = ObjectOf(atk);
    return object != nullptr ? AtkRoleOf(object->Role()) : ATK_ROLE_INVALID;
}

// The states RefStateSet copies one to one. A new state needs an entry here and one in
// AtkStateOf's table, or it is missing from the set.
constexpr std::array kStates{kAccessibleEnabled,   kAccessibleVisible, kAccessibleFocusable,
                             kAccessibleFocused,   kAccessiblePressed, kAccessibleEditable,
                             kAccessibleMultiLine, kAccessibleActive};

AtkStateSet* RefStateSet(AtkObject* atk) {
    AtkStateSet* set = atk_state_set_new();
    AccessibleObject* object = ObjectOf(atk);
    if (object == nullptr) {
        atk_state_set_add_state(set, ATK_STATE_DEFUNCT);
        return set;
    }
    const unsigned states = object->States();
    for (AccessibleState state : kStates)
        if ((states & state) != 0)
            atk_state_set_add_state(set, AtkStateOf(state));
    // ATK splits what the program keeps as one flag: enabled also means sensitive, and visible
    // below also means showing.
    if ((states & kAccessibleEnabled) != 0)
        atk_state_set_add_state(set, ATK_STATE_SENSITIVE);
    if ((states & kAccessibleVisible) != 0)
        atk_state_set_add_state(set, ATK_STATE_SHOWING);
    // Single-line has no flag in the program; it is derived from an editable object without the
    // multi-line flag.
    if ((states & kAccessibleEditable) != 0 && (states & kAccessibleMultiLine) == 0)
        atk_state_set_add_state(set, ATK_STATE_SINGLE_LINE);
    if (object->Role() == AccessibleRole::Notification)
        atk_state_set_add_state(set, ATK_STATE_TRANSIENT);
    return set;
}

// Component: where the object is, and the focus.
void GetExtents(AtkComponent* component, gint* x, gint* y, gint* width, gint* height,
                AtkCoordType coordinates) {
    AccessibleObject* object = ObjectOf(component);
    RECT rect = object != nullptr ? object->ScreenBounds() : RECT{};
    // The origin of the topmost ancestor is subtracted from both edges, so the size is unchanged:
    // left 150 and right 190 in a window at 100 become 50 and 90, still 40 wide.
    if (coordinates != ATK_XY_SCREEN && object != nullptr) {
        AccessibleObject* top = object;
        while (top->Parent() != nullptr)
            top = top->Parent();
        const RECT window = top->ScreenBounds();
        rect.left -= window.left;
        rect.right -= window.left;
        rect.top -= window.top;
        rect.bottom -= window.top;
    }
    *x = rect.left;
    *y = rect.top;
    *width = rect.right - rect.left;
    *height = rect.bottom - rect.top;
}

gboolean GrabFocus(AtkComponent* component) {
    AccessibleObject* object = ObjectOf(component);
    return object != nullptr && object->GrabFocus();
}

// The child under a point, for review by the mouse.
AtkObject* RefAccessibleAtPoint(AtkComponent* component, gint x, gint y, AtkCoordType coordinates) {
    AccessibleObject* object = ObjectOf(component);
    const gint count = object != nullptr ? object->ChildCount() : 0;
    for (gint i = 0; i < count; ++i) {
        AtkObject* child = Wrap(object->Child(i));
        gint left = 0;
        gint top = 0;
        gint width = 0;
        gint height = 0;
        // Tested in the same coordinate type as the point. A null child gets an empty rectangle
        // and so can't match. Right and bottom edges are exclusive, so a point between two
        // touching children hits just one, and the first match wins.
        GetExtents(ATK_COMPONENT(child), &left, &top, &width, &height, coordinates);
        if (x >= left && x < left + width && y >= top && y < top + height)
            return ATK_OBJECT(g_object_ref(child));
    }
    return nullptr;
}

void ComponentInit(AtkComponentIface* iface) {
    iface->get_extents = GetExtents;
    iface->grab_focus = GrabFocus;
    iface->ref_accessible_at_point = RefAccessibleAtPoint;
}

// Action.
gint ActionCount(AtkAction* action) {
    AccessibleObject* object = ObjectOf(action);
    return object != nullptr ? object->ActionCount() : 0;
}

gboolean DoAction(AtkAction* action, gint index) {
    AccessibleObject* object = ObjectOf(action);
    return object != nullptr && object->DoAction(index);
}

// One buffer serves all objects and both the plain and the localized name, so a call for any
// action frees the string returned before it.
const gchar* ActionName(AtkAction* action, gint index) {
    AccessibleObject* object = ObjectOf(action);
    // Borrowed by the caller until the next call.
    static gchar* kept = nullptr;
    return object != nullptr ? Keep(kept, object->ActionName(index)) : nullptr;
}

void ActionInit(AtkActionIface* iface) {
    iface->get_n_actions = ActionCount;
    iface->do_action = DoAction;
    iface->get_name = ActionName;
    iface->get_localized_name = ActionName;
}

// Text: offsets in characters, as ATK counts them.
gchar* GetText(AtkText* text, gint start, gint end) {
    AccessibleText* t = TextOf(text);
    if (t == nullptr)
        return g_strdup("");
    const std::u16string content = t->Content();
    // A negative count makes UnitsBefore run to the end of the text, so a negative start is raised
    // to 0 first. A negative end does mean the end of the text and is handled on the next line.
    const int from = UnitsBefore(content, std::max(start, 0));
    const int to = end < 0 ? static_cast<int>(content.size()) : UnitsBefore(content, end);
    if (to <= from)
        return g_strdup("");
    return g_strdup(ToUtf8(std::u16string_view(content).substr(from, to - from)).c_str());
}

gint CharacterCount(AtkText* text) {
    AccessibleText* t = TextOf(text);
    if (t == nullptr)
        return 0;
    const std::u16string content = t->Content();
    return CharactersBefore(content, static_cast<int>(content.size()));
}

// Fetches a one-character string through GetText and decodes it, so a surrogate pair comes back as
// one code point. At or past the end the string is empty and the result 0.
gunichar CharacterAt(AtkText* text, gint offset) {
    gchar* one = GetText(text, offset, offset + 1);
    const gunichar character = one[0] != '\0' ? g_utf8_get_char(one) : 0;
    g_free(one);
    return character;
}

gint CaretOffset(AtkText* text) {
    AccessibleText* t = TextOf(text);
    return t != nullptr ? CharactersBefore(t->Content(), t->Caret()) : 0;
}

gboolean SetCaretOffset(AtkText* text, gint offset) {
    AccessibleText* t = TextOf(text);
    return t != nullptr && t->SetCaret(UnitsBefore(t->Content(), offset));
}

// The program has at most one selection, and an empty range counts as none; that is why the
// selection functions below accept index 0 alone.
gint SelectionCount(AtkText* text) {
    AccessibleText* t = TextOf(text);
    int start = 0;
    int end = 0;
    if (t != nullptr)
        t->Selection(start, end);
    return end > start ? 1 : 0;
}

gchar* GetSelection(AtkText* text, gint index, gint* start, gint* end) {
    AccessibleText* t = TextOf(text);
    int from = 0;
    int to = 0;
    // For another index or a missing text both ends stay 0, so the caller still gets valid offsets
    // and an empty string to free.
    if (t != nullptr && index == 0)
        t->Selection(from, to);
    const std::u16string content = t != nullptr ? t->Content() : std::u16string();
    *start = CharactersBefore(content, from);
    *end = CharactersBefore(content, to);
    return GetText(text, *start, *end);
}

gboolean SetSelection(AtkText* text, gint index, gint start, gint end) {
    AccessibleText* t = TextOf(text);
    if (t == nullptr || index != 0)
        return FALSE;
    const std::u16string content = t->Content();
    return t->SetSelection(UnitsBefore(content, start), UnitsBefore(content, end));
}

gboolean AddSelection(AtkText* text, gint start, gint end) {
    return SetSelection(text, 0, start, end);
}

// Sets the caret to the position it already has instead of passing an empty range to SetSelection.
gboolean RemoveSelection(AtkText* text, gint index) {
    AccessibleText* t = TextOf(text);
    return t != nullptr && index == 0 && t->SetCaret(t->Caret());
}

// The character, word or line at an offset (a sentence and a paragraph are taken as a line).
gchar* StringAt(AtkText* text, gint offset, AtkTextGranularity granularity, gint* start,
                gint* end) {
    AccessibleText* t = TextOf(text);
    const std::u16string content = t != nullptr ? t->Content() : std::u16string();
    const int size = CharactersBefore(content, static_cast<int>(content.size()));
    // An offset outside the text is moved to its nearest end, so the range below stays within the
    // text.
    const int at = std::clamp(offset, 0, size);
    int from = at;
    int to = std::min(at + 1, size);
    if (granularity != ATK_TEXT_GRANULARITY_CHAR) {
        // A range runs from just after the previous break through the next one, so a break belongs
        // to the piece before it. In "one two\nsix", offset 5 by word finds breaks at 3 and 7 and
        // gives 4 to 8, "two\n"; by line it gives 0 to 8.
        const std::u16string_view breaks = granularity == ATK_TEXT_GRANULARITY_WORD
                                               ? std::u16string_view(u" \t\n")
                                               : std::u16string_view(u"\n");
        const int unit = UnitsBefore(content, at);
        // The search starts one unit earlier so that a break at the offset itself ends the piece
        // instead of starting it. At unit 0 there is nothing before, and -1 would become npos and
        // search the whole text.
        const std::size_t before = unit > 0 ? content.find_last_of(breaks, unit - 1) : content.npos;
        const std::size_t after = content.find_first_of(breaks, unit);
        from = before == content.npos ? 0 : CharactersBefore(content, static_cast<int>(before) + 1);
        to = after == content.npos ? size : CharactersBefore(content, static_cast<int>(after) + 1);
    }
    *start = from;
    *end = to;
    return GetText(text, from, to);
}

void TextInit(AtkTextIface* iface) {
    iface->get_text = GetText;
    iface->get_character_count = CharacterCount;
    iface->get_character_at_offset = CharacterAt;
    iface->get_caret_offset = CaretOffset;
    iface->set_caret_offset = SetCaretOffset;
    iface->get_n_selections = SelectionCount;
    iface->get_selection = GetSelection;
    iface->set_selection = SetSelection;
    iface->add_selection = AddSelection;
    iface->remove_selection = RemoveSelection;
    iface->get_string_at_offset = StringAt;
}

void SetTextContents(AtkEditableText* text, const gchar* contents) {
    if (AccessibleText* t = TextOf(text))
        t->SetContent(ToUtf16(contents));
}

void InsertText(AtkEditableText* text, const gchar* inserted, gint bytes, gint* position) {
    AccessibleText* t = TextOf(text);
    if (t == nullptr || position == nullptr)
        return;
    // The length is in bytes, the position in characters, and Insert takes units. An emoji of 4
    // bytes becomes 2 units and moves the caller's position on by 1, and only if the insertion
    // succeeded.
    const std::u16string part = ToUtf16(inserted, bytes);
    const int at = UnitsBefore(t->Content(), *position);
    if (t->Insert(at, part))
        *position += CharactersBefore(part, static_cast<int>(part.size()));
}

void DeleteText(AtkEditableText* text, gint start, gint end) {
    AccessibleText* t = TextOf(text);
    if (t == nullptr)
        return;
    const std::u16string content = t->Content();
    // A negative end is passed on as -1 rather than converted, which would turn it into the text's
    // length.
    t->Delete(UnitsBefore(content, start), end < 0 ? -1 : UnitsBefore(content, end));
}

void EditableTextInit(AtkEditableTextIface* iface) {
    iface->set_text_contents = SetTextContents;
    iface->insert_text = InsertText;
    iface->delete_text = DeleteText;
}

// Image: what the picture shows, in words.
const gchar* ImageDescription(AtkImage* image) {
    // The string is kept in the wrapper's description field, so it shares its lifetime with the
    // one from GetDescription.
    return GetDescription(ATK_OBJECT(image));
}

void ImageSize(AtkImage* image, gint* width, gint* height) {
    gint x = 0;
    gint y = 0;
    GetExtents(ATK_COMPONENT(image), &x, &y, width, height, ATK_XY_SCREEN);
}

void ImagePosition(AtkImage* image, gint* x, gint* y, AtkCoordType coordinates) {
    gint width = 0;
    gint height = 0;
    GetExtents(ATK_COMPONENT(image), x, y, &width, &height, coordinates);
}

// A window's object: its interface brings the signals of windows (activate, create, ...).
void WindowInit(AtkWindowIface*) {}

void ImageInit(AtkImageIface* iface) {
    iface->get_image_description = ImageDescription;
    iface->get_image_size = ImageSize;
    iface->get_image_position = ImagePosition;
}

} // namespace
} // namespace win32::atk

using namespace win32::atk;

extern "C" {
// Base type of the wrappers below. They inherit its function table and the component interface,
// and their aliases give them the same instance layout, so ObjectOf's cast holds for each of them.
G_DEFINE_TYPE_WITH_CODE(VelloraAtk, vellora_atk, ATK_TYPE_OBJECT,
                        G_IMPLEMENT_INTERFACE(ATK_TYPE_COMPONENT, ComponentInit))

static void vellora_atk_init(VelloraAtk* self) {
    // Until Wrap fills this in, calls on the new instance get the answers of a defunct one.
    self->object = nullptr;
}

static void vellora_atk_class_init(VelloraAtkClass* klass) {
    AtkObjectClass* atk = ATK_OBJECT_CLASS(klass);
    atk->get_name = GetName;
    atk->get_description = GetDescription;
    atk->get_parent = GetParent;
    atk->get_n_children = GetChildCount;
    atk->ref_child = RefChild;
    atk->get_index_in_parent = GetIndexInParent;
    atk->get_role = GetRole;
    atk->ref_state_set = RefStateSet;
}

using VelloraAtkAction = VelloraAtk;
using VelloraAtkActionClass = VelloraAtkClass;
// Adds an interface and nothing else, so its init functions are empty. ATK clients find out what
// an object can do by its interfaces, which GObject fixes per type; hence a type for each kind
// instead of one that carries them all.
G_DEFINE_TYPE_WITH_CODE(VelloraAtkAction, vellora_atk_action, vellora_atk_get_type(),
                        G_IMPLEMENT_INTERFACE(ATK_TYPE_ACTION, ActionInit))
static void vellora_atk_action_init(VelloraAtkAction*) {}
static void vellora_atk_action_class_init(VelloraAtkActionClass*) {}

using VelloraAtkText = VelloraAtk;
using VelloraAtkTextClass = VelloraAtkClass;
G_DEFINE_TYPE_WITH_CODE(VelloraAtkText, vellora_atk_text, vellora_atk_get_type(),
                        G_IMPLEMENT_INTERFACE(ATK_TYPE_TEXT, TextInit)
                            G_IMPLEMENT_INTERFACE(ATK_TYPE_EDITABLE_TEXT, EditableTextInit))
static void vellora_atk_text_init(VelloraAtkText*) {}
static void vellora_atk_text_class_init(VelloraAtkTextClass*) {}

using VelloraAtkImage = VelloraAtk;
using VelloraAtkImageClass = VelloraAtkClass;
G_DEFINE_TYPE_WITH_CODE(VelloraAtkImage, vellora_atk_image, vellora_atk_get_type(),
                        G_IMPLEMENT_INTERFACE(ATK_TYPE_IMAGE, ImageInit))
static void vellora_atk_image_init(VelloraAtkImage*) {}
static void vellora_atk_image_class_init(VelloraAtkImageClass*) {}

using VelloraAtkWindow = VelloraAtk;
using VelloraAtkWindowClass = VelloraAtkClass;
G_DEFINE_TYPE_WITH_CODE(VelloraAtkWindow, vellora_atk_window, vellora_atk_get_type(),
                        G_IMPLEMENT_INTERFACE(ATK_TYPE_WINDOW, WindowInit))
static void vellora_atk_window_init(VelloraAtkWindow*) {}
static void vellora_atk_window_class_init(VelloraAtkWindowClass*) {}

// The application: its windows are its children.
struct VelloraAtkApp {
    AtkObject parent;
};
struct VelloraAtkAppClass {
    AtkObjectClass parent;
};
// Derives from AtkObject directly and has no link to a program object, so ObjectOf must not be
// used on it. The macro declares the class init function, whose body follows once the functions it
// installs are defined.
G_DEFINE_TYPE(VelloraAtkApp, vellora_atk_app, ATK_TYPE_OBJECT)
static void vellora_atk_app_init(VelloraAtkApp*) {}
}

namespace win32::atk {
namespace {

// Not owned, and must outlive its use by ATK. Until ApplicationObject receives a host, the
// application reports no windows.
BridgeHost* g_host = nullptr;

// Holds one reference to each wrapper, the one from its creation, which Forget releases. Keys are
// plain addresses: an entry left behind after its object died would give a new object at that
// address the old wrapper.
std::unordered_map<AccessibleObject*, AtkObject*>& Table() {
    static std::unordered_map<AccessibleObject*, AtkObject*> table;
    return table;
}

gint AppChildCount(AtkObject*) {
    return g_host != nullptr ? static_cast<gint>(g_host->Windows().size()) : 0;
}

AtkObject* AppRefChild(AtkObject*, gint index) {
    if (g_host == nullptr || index < 0)
        return nullptr;
    // The list is fetched anew for each call, so a window counted earlier may be gone by now; the
    // bound check then answers null.
    const std::vector<AccessibleObject*> windows = g_host->Windows();
    if (index >= static_cast<gint>(windows.size()))
        return nullptr;
    return ATK_OBJECT(g_object_ref(Wrap(windows[static_cast<std::size_t>(index)])));
}

const gchar* AppName(AtkObject*) {
    return "Vellora";
}

// The first match decides, so the order matters: a top-level object is a window even if it has
// text, and an image with actions gets no action interface. The choice is made once, when Wrap
// creates the wrapper, and doesn't follow later changes of the object.
GType TypeFor(AccessibleObject& object) {
    if (object.Parent() == nullptr)
        return vellora_atk_window_get_type();
    if (object.Text() != nullptr)
        return vellora_atk_text_get_type();
    if (object.Role() == AccessibleRole::Image)
        return vellora_atk_image_get_type();
    if (object.ActionCount() > 0)
        return vellora_atk_action_get_type();
    return vellora_atk_get_type();
}

} // namespace
} // namespace win32::atk

extern "C" {
static void vellora_atk_app_class_init(VelloraAtkAppClass* klass) {
    AtkObjectClass* atk = ATK_OBJECT_CLASS(klass);
    atk->get_n_children = AppChildCount;
    atk->ref_child = AppRefChild;
    atk->get_name = AppName;
}
}

namespace win32::atk {

// The result is borrowed from the table; callers that hand it to ATK as a new reference add their
// own. The object's parent, text, role and actions are read on first use, so they should be
// settled by then.
AtkObject* Wrap(AccessibleObject* object) {
    if (object == nullptr)
        return nullptr;
    auto& table = Table();
    if (const auto it = table.find(object); it != table.end())
        return it->second;
    auto* atk = ATK_OBJECT(g_object_new(TypeFor(*object), nullptr));
    reinterpret_cast<VelloraAtk*>(atk)->object = object;
    atk->role = AtkRoleOf(object->Role());
    table.emplace(object, atk);
    return atk;
}

// Does nothing for an object that was never wrapped. The link is cut before the defunct state is
// announced, so a listener that calls back gets neutral answers rather than reaching the dying
// object. The table's reference goes last, as the signal still needs the wrapper.
void Forget(AccessibleObject* object) {
    auto& table = Table();
    const auto it = table.find(object);
    if (it == table.end())
        return;
    AtkObject* atk = it->second;
    table.erase(it);
    reinterpret_cast<VelloraAtk*>(atk)->object = nullptr;
    atk_object_notify_state_change(atk, ATK_STATE_DEFUNCT, TRUE);
    g_object_unref(atk);
}

// The type check keeps out the application object and foreign ATK objects, whose memory has no
// link field to read.
AccessibleObject* Unwrap(AtkObject* atk) {
    return G_TYPE_CHECK_INSTANCE_TYPE(atk, vellora_atk_get_type()) ? ObjectOf(atk) : nullptr;
}

// Created on the first call and kept for the life of the process. A call without a host leaves the
// stored one as it is, so the functions above can use this as a plain getter.
AtkObject* ApplicationObject(BridgeHost* host) {
    static AtkObject* application = nullptr;
    if (host != nullptr)
        g_host = host;
    if (application == nullptr) {
        application = ATK_OBJECT(g_object_new(vellora_atk_app_get_type(), nullptr));
        application->role = ATK_ROLE_APPLICATION;
    }
    return application;
}

// A role without an entry becomes unknown, so a new role in the program needs a line here.
AtkRole AtkRoleOf(AccessibleRole role) {
    static constexpr std::pair<AccessibleRole, AtkRole> kRoles[] = {
        {AccessibleRole::Frame, ATK_ROLE_FRAME},
        {AccessibleRole::Panel, ATK_ROLE_PANEL},
        {AccessibleRole::Label, ATK_ROLE_LABEL},
        {AccessibleRole::Text, ATK_ROLE_TEXT},
        {AccessibleRole::Image, ATK_ROLE_IMAGE},
        {AccessibleRole::PushButton, ATK_ROLE_PUSH_BUTTON},
        {AccessibleRole::Link, ATK_ROLE_LINK},
        {AccessibleRole::Notification, ATK_ROLE_NOTIFICATION},
        {AccessibleRole::PopupMenu, ATK_ROLE_POPUP_MENU},
        {AccessibleRole::MenuItem, ATK_ROLE_MENU_ITEM},
    };
    for (const auto& [ours, theirs] : kRoles)
        if (ours == role)
            return theirs;
    return ATK_ROLE_UNKNOWN;
}

// Expects a single flag: a combination of several equals no entry and gives the invalid state.
AtkStateType AtkStateOf(AccessibleState state) {
    static constexpr std::pair<AccessibleState, AtkStateType> kStateTable[] = {
        {kAccessibleEnabled, ATK_STATE_ENABLED},      {kAccessibleVisible, ATK_STATE_VISIBLE},
        {kAccessibleFocusable, ATK_STATE_FOCUSABLE},  {kAccessibleFocused, ATK_STATE_FOCUSED},
        {kAccessiblePressed, ATK_STATE_PRESSED},      {kAccessibleEditable, ATK_STATE_EDITABLE},
        {kAccessibleMultiLine, ATK_STATE_MULTI_LINE}, {kAccessibleActive, ATK_STATE_ACTIVE},
    };
    for (const auto& [ours, theirs] : kStateTable)
        if (ours == state)
            return theirs;
    return ATK_STATE_INVALID;
}

// Text that is not well-formed UTF-16, such as half a surrogate pair, makes the conversion return
// null and the result empty. The glib buffer is copied and then freed here.
std::string ToUtf8(std::u16string_view text) {
    gchar* utf8 = g_utf16_to_utf8(reinterpret_cast<const gunichar2*>(text.data()),
                                  static_cast<glong>(text.size()), nullptr, nullptr, nullptr);
    std::string result = utf8 != nullptr ? utf8 : "";
    g_free(utf8);
    return result;
}

// A negative byte count means the text ends at its terminator. Null or malformed UTF-8 gives an
// empty string.
std::u16string ToUtf16(const char* text, int bytes) {
    if (text == nullptr)
        return {};
    glong written = 0;
    gunichar2* utf16 = g_utf8_to_utf16(text, bytes, nullptr, &written, nullptr);
    std::u16string result;
    if (utf16 != nullptr)
        result.assign(reinterpret_cast<const char16_t*>(utf16), static_cast<std::size_t>(written));
    g_free(utf16);
    return result;
}

// A low surrogate continues the character before it.
int CharactersBefore(std::u16string_view text, int units) {
    // Any unit count is accepted: below 0 counts nothing, past the end counts the whole text. A
    // position inside a surrogate pair counts that character, as its first half lies before it.
    const int end = std::clamp(units, 0, static_cast<int>(text.size()));
    int characters = 0;
    for (int i = 0; i < end; ++i)
        if (text[static_cast<std::size_t>(i)] < 0xDC00 ||
            text[static_cast<std::size_t>(i)] > 0xDFFF)
            ++characters;
    return characters;
}

// The reverse of CharactersBefore. With units a, high, low, b, asking for 2 characters passes a
// and the pair and stops at b, unit 3. A count beyond the text gives its length.
int UnitsBefore(std::u16string_view text, int characters) {
    int units = 0;
    for (int seen = 0; units < static_cast<int>(text.size()); ++units) {
        const char16_t unit = text[static_cast<std::size_t>(units)];
        if (unit >= 0xDC00 && unit <= 0xDFFF)
            continue;
        // Tested at the first unit of a character, so the result can't fall between the halves of
        // a pair.
        if (seen++ == characters)
            break;
    }
    return units;
}

} // namespace win32::atk
