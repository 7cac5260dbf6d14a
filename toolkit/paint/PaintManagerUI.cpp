// The paint manager of one window: the control tree, message routing to controls, focus and
// notifications, and the message loops of the toolkit.
#include "toolkit/paint/PaintManagerUI.h"
#include "toolkit/window/SaveNameDialog.h"

#include "toolkit/accessibility/ControlAccessible.h"

#include "toolkit/core/Values.h"
#include "toolkit/markup/SkinFiles.h"
#include "toolkit/paint/PaintTarget.h"
#include "toolkit/paint/Tooltip.h"
#include "toolkit/render/ImageCache.h"

#include <algorithm>

namespace DuiLib {

using namespace win32;

namespace {

// Posted to the window to deliver the notifications queued for later.
constexpr UINT kAsyncNotifyMessage = 0x8000 + 1;

// The list of live managers sits in a function-local static, built at the first call. Init adds to
// it and the destructor takes out. TranslateMessage uses it both to find managers and to ask
// whether a manager it noted earlier still exists.
std::vector<CPaintManagerUI*>& Managers() {
    static std::vector<CPaintManagerUI*> managers;
    return managers;
}

// Climbs the parent links from candidate, so a control counts as within itself and a null
// candidate gives false. Callers can therefore pass m_focus or m_hot without testing them first.
// The answer is right only while the parent links are still in place.
bool IsWithin(const CControlUI* candidate, const CControlUI* ancestor) {
    for (const CControlUI* c = candidate; c != nullptr; c = c->GetParent())
        if (c == ancestor)
            return true;
    return false;
}

// The coordinates are read as signed values: with the mouse captured, or on a screen left of the
// main one, they can be negative. Taken as a plain low word, -5 would become 65531.
POINT PointOf(LPARAM lParam) {
    return POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
}

} // namespace

CPaintManagerUI::CPaintManagerUI()
    : m_images(std::make_unique<ImageCache>(&GetSharedImageCache())) {}

CPaintManagerUI::~CPaintManagerUI() {
    auto& managers = Managers();
    // Leaving the list comes first, so that TranslateMessage, which may be in the middle of its
    // own loop, no longer finds this manager and skips it.
    managers.erase(std::remove(managers.begin(), managers.end(), this), managers.end());
    // The controls reap themselves from the tables while these still exist.
    m_root.reset();
    RemoveAllImages();
}

void CPaintManagerUI::SetInstance(HINSTANCE instance) {
    ::DuiLib::SetInstance(instance);
    // The save dialog where the desktop has none of its own.
    SetOwnSaveDialog(&RunSaveNameDialog);
}

HINSTANCE CPaintManagerUI::GetInstance() {
    return ::DuiLib::GetInstance();
}

UiString CPaintManagerUI::GetInstancePath() {
    return ::DuiLib::GetInstancePath();
}

void CPaintManagerUI::SetResourcePath(std::u16string_view path) {
    ::DuiLib::SetResourcePath(path);
}

const UiString& CPaintManagerUI::GetResourcePath() {
    return ::DuiLib::GetResourcePath();
}

void CPaintManagerUI::SetResourceZip(const void* data, std::size_t size, const char* password) {
    ::DuiLib::SetResourceZip(data, size, password);
}

void CPaintManagerUI::SetResourceZip(std::u16string_view fileName, const char* password) {
    ::DuiLib::SetResourceZip(fileName, password);
}

// True means that a filter consumed the message and the caller must neither translate nor dispatch
// it. Messages for no window, such as those posted to the thread, pass by the filters.
bool CPaintManagerUI::TranslateMessage(const MSG* msg) {
    if (msg == nullptr || msg->hwnd == nullptr)
        return false;
    // The message's window and the windows it lies in, up to the first that is no child: only
    // their managers filter it (looked up once, as many windows may be open).
    std::vector<HWND> chain{msg->hwnd};
    // The WS_CHILD test comes before GetParent because for a popup window GetParent gives the
    // owner, which does not contain it. An edit field in a panel in a frame gives the chain field,
    // panel, frame; a popup gives itself alone.
    while ((static_cast<DWORD>(GetWindowLongW(chain.back(), GWL_STYLE)) & WS_CHILD) != 0 &&
           GetParent(chain.back()) != nullptr)
        chain.push_back(GetParent(chain.back()));
    // The matching managers are copied out because a filter may open or close windows and so
    // change the list being walked. They are asked in the order in which Init registered them, not
    // from the inner window to the outer.
    std::vector<CPaintManagerUI*> managers;
    for (CPaintManagerUI* manager : Managers())
        if (std::find(chain.begin(), chain.end(), manager->m_hwnd) != chain.end())
            managers.push_back(manager);
    for (CPaintManagerUI* manager : managers) {
        // A filter may close a window and so end its manager.
        if (std::find(Managers().begin(), Managers().end(), manager) == Managers().end())
            continue;
        // A manager can outlive its window, so the object still being listed is not enough.
        if (manager->m_hwnd == nullptr || !IsWindow(manager->m_hwnd))
            continue;
        LRESULT result = 0;
        if (manager->PreMessageHandler(msg->message, msg->wParam, msg->lParam, result))
            return true;
    }
    return false;
}

void CPaintManagerUI::MessageLoop() {
    MSG msg{};
    // 0 is the quit message; -1 a failure, which would otherwise repeat for ever.
    for (;;) {
        const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        if (got == 0 || got == -1)
            break;
        // The filters see the message before the system's translation, so a key press that they
        // consume does not produce a WM_CHAR either.
        if (!TranslateMessage(&msg)) {
            win32::TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
}

// Binds the manager to its window and makes it visible to TranslateMessage. A repeated call
// replaces the window and the name but adds no second entry, which would run the filters twice for
// one message.
void CPaintManagerUI::Init(HWND hwnd, std::u16string_view name) {
    m_hwnd = hwnd;
    m_name = name;
    auto& managers = Managers();
    if (std::find(managers.begin(), managers.end(), this) == managers.end())
        managers.push_back(this);
}

// Takes ownership of the tree. A null root is turned down before anything is touched, so the tree
// attached earlier stays in use.
bool CPaintManagerUI::AttachDialog(std::unique_ptr<CControlUI> root) {
    if (!root)
        return false;
    // A tree attached before goes, with every reference into it.
    if (m_root) {
        // The references are cleared while the old tree is still whole, because ReapObjects
        // recognises its controls by climbing their parent links.
        ReapObjects(m_root.get());
        m_root.reset();
    }
    m_root = std::move(root);
    // Each attached tree gets a "windowinit" of its own, sent by HandlePaint at the next paint.
    m_windowInitSent = false;
    m_root->SetManager(this, nullptr, true);
    LayoutRoot();
    return true;
}

// The first control registered under a name keeps it: a later one with the same name is left out,
// and FindControl does not reach it. Reaping the first does not put the second in its place.
void CPaintManagerUI::InitControl(CControlUI* control) {
    if (control != nullptr && !control->GetName().empty())
        m_namedControls.try_emplace(control->GetName(), control);
}

// Clears what the manager remembers of a control and of everything below it: focus, hover, press,
// tooltip, names, waiting actions and notifications, timers. These are bare pointers, so this has
// to run before the controls are freed. No leave or focus-loss events are sent. Other methods rely
// on it: after calling a handler they compare m_hot, m_pushed or m_focus with the control they
// hold, and a difference tells them not to use it.
void CPaintManagerUI::ReapObjects(CControlUI* control) {
    if (control == nullptr)
        return;
    if (IsWithin(m_focus, control))
        m_focus = nullptr;
    if (IsWithin(m_hot, control))
        m_hot = nullptr;
    if (IsWithin(m_pushed, control))
        m_pushed = nullptr;
    if (IsWithin(m_tooltipControl, control))
        HideTooltip();
    std::erase_if(m_namedControls,
                  [control](const auto& entry) { return IsWithin(entry.second, control); });
    std::erase_if(m_accessibleActions,
                  [control](const CControlUI* entry) { return IsWithin(entry, control); });
    std::erase_if(m_asyncNotifications,
                  [control](const TNotifyUI& msg) { return IsWithin(msg.sender, control); });
    // The native timer is stopped together with its entry, or the window would go on receiving
    // ticks that belong to no control.
    std::erase_if(m_timers, [this, control](const ControlTimer& timer) {
        if (!IsWithin(timer.control, control))
            return false;
        ::win32::KillTimer(m_hwnd, timer.nativeId);
        return true;
    });
}

// Timer ids are private to a control, while the window needs distinct ones, so each pair of
// control and id gets a native id from a running counter. Two controls that both use id 1 do not
// disturb each other. Setting a pair again reuses its native id, which restarts that timer with
// the new interval.
bool CPaintManagerUI::SetTimer(CControlUI* control, UINT id, UINT elapseMs) {
    if (m_hwnd == nullptr || control == nullptr)
        return false;
    auto it = std::find_if(m_timers.begin(), m_timers.end(), [&](const ControlTimer& timer) {
        return timer.control == control && timer.id == id;
    });
    if (it == m_timers.end())
        it = m_timers.insert(m_timers.end(), ControlTimer{control, id, m_nextTimerId++});
    return ::win32::SetTimer(m_hwnd, it->nativeId, elapseMs, nullptr) != 0;
}

// A tick already in the message queue may still arrive after this. HandleTimer then finds no entry
// for it and sends nothing.
bool CPaintManagerUI::KillTimer(CControlUI* control, UINT id) {
    const auto it = std::find_if(m_timers.begin(), m_timers.end(), [&](const ControlTimer& t) {
        return t.control == control && t.id == id;
    });
    if (it == m_timers.end())
        return false;
    ::win32::KillTimer(m_hwnd, it->nativeId);
    m_timers.erase(it);
    return true;
}

// Turns the native id back into the control and the id it chose. False for an unknown id leaves
// the message to the window's further handling.
bool CPaintManagerUI::HandleTimer(WPARAM nativeId) {
    const auto it = std::find_if(m_timers.begin(), m_timers.end(),
                                 [&](const ControlTimer& t) { return t.nativeId == nativeId; });
    if (it == m_timers.end())
        return false;
    // The control and id are read from the entry before the handler runs, and the iterator is not
    // used afterwards, so the handler may kill this timer or add others.
    SendEvent(it->control, UiEvent::Timer, 0, {}, it->id);
    return true;
}

// Only marks the layout as stale and asks for a paint; HandlePaint does the work. Many changes in
// a row thus cost a single layout.
void CPaintManagerUI::NeedUpdate() {
    m_needLayout = true;
    if (m_hwnd != nullptr)
        InvalidateRect(m_hwnd, nullptr, FALSE);
}

void CPaintManagerUI::Invalidate(const RECT& rect) {
    if (m_hwnd != nullptr && !IsRectEmpty(&rect))
        InvalidateRect(m_hwnd, &rect, FALSE);
}

void CPaintManagerUI::LayoutRoot() {
    // The mark is cleared before the controls are placed, so that a NeedUpdate called during
    // SetPos is kept for the next paint and not wiped out.
    m_needLayout = false;
    if (!m_root || m_hwnd == nullptr)
        return;
    RECT client{};
    GetClientRect(m_hwnd, &client);
    m_root->SetPos(client);
    InvalidateRect(m_hwnd, nullptr, FALSE);
}

// Null and a filter already present are refused, so one removal is enough to be rid of a filter.
// The list holds bare pointers: whoever adds a filter has to remove it before destroying it. The
// notifiers below follow the same rules.
bool CPaintManagerUI::AddPreMessageFilter(IMessageFilterUI* filter) {
    if (filter == nullptr ||
        std::find(m_preFilters.begin(), m_preFilters.end(), filter) != m_preFilters.end())
        return false;
    m_preFilters.push_back(filter);
    return true;
}

bool CPaintManagerUI::RemovePreMessageFilter(IMessageFilterUI* filter) {
    const auto it = std::find(m_preFilters.begin(), m_preFilters.end(), filter);
    if (it == m_preFilters.end())
        return false;
    m_preFilters.erase(it);
    return true;
}

bool CPaintManagerUI::AddNotifier(INotifyUI* notifier) {
    if (notifier == nullptr ||
        std::find(m_notifiers.begin(), m_notifiers.end(), notifier) != m_notifiers.end())
        return false;
    m_notifiers.push_back(notifier);
    return true;
}

bool CPaintManagerUI::RemoveNotifier(INotifyUI* notifier) {
    const auto it = std::find(m_notifiers.begin(), m_notifiers.end(), notifier);
    if (it == m_notifiers.end())
        return false;
    m_notifiers.erase(it);
    return true;
}

// Time and mouse position are written into the caller's msg here, also for a queued one, so a late
// delivery still tells where the mouse was when the notification arose.
void CPaintManagerUI::SendNotify(TNotifyUI& msg, bool async) {
    msg.timestamp = GetTickCount();
    POINT cursor{};
    GetCursorPos(&cursor);
    if (m_hwnd != nullptr)
        ScreenToClient(m_hwnd, &cursor);
    msg.mouse = cursor;
    if (async) {
        // One posted message serves the whole queue, however many notifications join it. Without a
        // window, or when posting fails, the entry stays queued, and the next asynchronous call
        // tries to post again.
        m_asyncNotifications.push_back(msg);
        if (!m_asyncPosted && m_hwnd != nullptr)
            m_asyncPosted = PostMessageW(m_hwnd, kAsyncNotifyMessage, 0, 0) != FALSE;
        return;
    }
    // A copy: a notifier may remove itself or others while it is called.
    const std::vector<INotifyUI*> notifiers = m_notifiers;
    // Looking each notifier up again in the live list skips those that an earlier one has removed,
    // which may be gone by now.
    for (INotifyUI* notifier : notifiers)
        if (std::find(m_notifiers.begin(), m_notifiers.end(), notifier) != m_notifiers.end())
            notifier->ReceiveNotification(msg);
}

void CPaintManagerUI::SendNotify(CControlUI* control, std::u16string_view type, WPARAM wParam,
                                 LPARAM lParam, bool async) {
    TNotifyUI msg;
    msg.type = type;
    msg.sender = control;
    msg.wParam = wParam;
    msg.lParam = lParam;
    SendNotify(msg, async);
}

void CPaintManagerUI::FlushAsyncNotifications() {
    // Cleared before delivery, so that a notification queued by a receiver posts a new message. It
    // is then delivered in a later round and not in this loop, which keeps receivers that answer
    // each other from blocking the window.
    m_asyncPosted = false;
    std::vector<TNotifyUI> pending;
    pending.swap(m_asyncNotifications);
    for (TNotifyUI& msg : pending) {
        const std::vector<INotifyUI*> notifiers = m_notifiers;
        for (INotifyUI* notifier : notifiers)
            if (std::find(m_notifiers.begin(), m_notifiers.end(), notifier) != m_notifiers.end())
                notifier->ReceiveNotification(msg);
    }
}

void CPaintManagerUI::SetFocusObserver(FocusObserver observer) {
    FocusObserverSlot() = std::move(observer);
}

// One observer serves all managers, since it lives in a static of this function; setting another
// replaces it, and an empty one turns the reports off.
CPaintManagerUI::FocusObserver& CPaintManagerUI::FocusObserverSlot() {
    static FocusObserver observer;
    return observer;
}

void CPaintManagerUI::TellFocusObserver(CControlUI* control) {
    if (const FocusObserver& observer = FocusObserverSlot())
        observer(*this, control);
}

void CPaintManagerUI::SetFocus(CControlUI* control) {
    // A control can only have the keyboard if its window does, so the window takes it first. The
    // system sends WM_SETFOCUS during this call, while m_focus is still the previous control.
    if (control != nullptr && m_hwnd != nullptr && ::win32::GetFocus() != m_hwnd)
        ::win32::SetFocus(m_hwnd);
    if (control == m_focus)
        return;
    // Kept only to be compared at the end and not dereferenced: the control may be destroyed by
    // then.
    const CControlUI* before = m_focus;
    if (m_focus != nullptr) {
        CControlUI* old = m_focus;
        // The focus is emptied before the event goes out, so a handler that asks sees no focused
        // control, and a nested SetFocus does not announce the same loss again.
        m_focus = nullptr;
        SendEvent(old, UiEvent::KillFocus);
        SendNotify(old, u"killfocus");
    }
    // A control that is hidden, disabled or of another manager is refused only at this point,
    // after the old one has lost the focus. The window is then left with no focused control.
    if (control != nullptr && control->GetManager() == this && control->IsShown() &&
        control->IsEnabled()) {
        m_focus = control;
        SendEvent(control, UiEvent::SetFocus);
        // A handler of the event may have moved the focus on.
        if (m_focus == control)
            SendNotify(control, u"setfocus");
        AnnounceFocus();
    }
    // Reports only a real change that ended where this call wanted it, including a change to null.
    // If a handler moved the focus on, the nested call has made its own report.
    if (m_focus != before && m_focus == control)
        TellFocusObserver(m_focus);
}

// A mouse press turns the cues off; Tab and Alt shortcuts turn them on. The focused control is
// redrawn because its look may depend on them.
void CPaintManagerUI::SetFocusCues(bool shown) {
    if (shown == m_focusCues)
        return;
    m_focusCues = shown;
    if (m_focus != nullptr)
        m_focus->Invalidate();
}

// Compares addresses only and does not look into control, so it can be asked about a pointer whose
// control may have been destroyed meanwhile, as HandleHotkey does.
bool CPaintManagerUI::Contains(const CControlUI* control) const {
    bool found = false;
    if (m_root && control != nullptr)
        m_root->ForEach([&found, control](CControlUI& c) { found = found || &c == control; });
    return found;
}

// The tab order is the order in which ForEach visits the tree. It is collected anew at each call,
// so controls shown, hidden or disabled since the last one are taken into account.
bool CPaintManagerUI::SetNextTabControl(bool forward) {
    if (!m_root)
        return false;
    std::vector<CControlUI*> order;
    m_root->ForEach([&order](CControlUI& c) {
        if (c.AcceptsFocus() && c.IsKeyboardEnabled() && c.IsEnabled() && c.IsShown())
            order.push_back(&c);
    });
    if (order.empty())
        return false;
    const auto it = std::find(order.begin(), order.end(), m_focus);
    const int count = static_cast<int>(order.size());
    int next = 0;
    // With no focus, or with the focus on a control outside the order, forward starts at the first
    // and backward at the last.
    if (it == order.end())
        next = forward ? 0 : count - 1;
    else
        next = (static_cast<int>(it - order.begin()) + (forward ? 1 : count - 1)) % count;
    SetFocus(order[static_cast<std::size_t>(next)]);
    return true;
}

CControlUI* CPaintManagerUI::FindControl(std::u16string_view name) const {
    const auto it = m_namedControls.find(name);
    return it == m_namedControls.end() ? nullptr : it->second;
}

CControlUI* CPaintManagerUI::FindControl(POINT point) const {
    return m_root ? m_root->FindControlAt(point, kFindVisible) : nullptr;
}

// Mouse input is routed by this search, which adds the hit test flag to the plain FindControl by
// point; the two may give different controls for one point.
CControlUI* CPaintManagerUI::FindEventTarget(POINT point) const {
    return m_root ? m_root->FindControlAt(point, kFindVisible | kFindHitTest) : nullptr;
}

// Null is ignored, so callers can pass a search result or m_hot straight in. The handler runs
// before this returns and may destroy the control, so callers have to check before they use it
// again.
void CPaintManagerUI::SendEvent(CControlUI* control, UiEvent type, WPARAM key, POINT mouse,
                                WPARAM wParam, LPARAM lParam) {
    if (control == nullptr)
        return;
    TEventUI event{type, control, GetTickCount(), mouse, key, wParam, lParam};
    control->DoEvent(event);
}

// Asks the filters in the order they were added, and the first that reports the message as handled
// ends the search. If none does, result is left as it was.
bool CPaintManagerUI::PreMessageHandler(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    const std::vector<IMessageFilterUI*> filters = m_preFilters;
    for (IMessageFilterUI* filter : filters) {
        if (std::find(m_preFilters.begin(), m_preFilters.end(), filter) == m_preFilters.end())
            continue;
        bool handled = false;
        const LRESULT filtered = filter->FilterMessage(msg, wParam, lParam, handled);
        if (handled) {
            result = filtered;
            return true;
        }
    }
    return false;
}

// The window's "mininfo" and "maxinfo" bound what the user can size it to.
void CPaintManagerUI::ApplyTrackSizes(MINMAXINFO* info) const {
    if (info == nullptr)
        return;
    // Each axis is bounded on its own, and zero or less leaves the system's limit: a minimum of
    // 300 by 0 bounds only the width.
    if (m_attributes.minInfo.cx > 0)
        info->ptMinTrackSize.x = m_attributes.minInfo.cx;
    if (m_attributes.minInfo.cy > 0)
        info->ptMinTrackSize.y = m_attributes.minInfo.cy;
    if (m_attributes.maxInfo.cx > 0)
        info->ptMaxTrackSize.x = m_attributes.maxInfo.cx;
    if (m_attributes.maxInfo.cy > 0)
        info->ptMaxTrackSize.y = m_attributes.maxInfo.cy;
}

// True means the message is done and result is its answer; false lets it go on to the default
// handling. Several cases do their work and still return false for that reason, such as WM_SIZE.
bool CPaintManagerUI::MessageHandler(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    if (m_hwnd == nullptr)
        return false;
    result = 0;
    switch (msg) {
    case WM_PAINT:
        HandlePaint();
        return true;
    case WM_TIMER:
        return HandleTimer(wParam);
    case WM_ERASEBKGND:
        // The controls paint the whole client area.
        result = 1;
        return true;
    case WM_SIZE:
        if (m_root)
            LayoutRoot();
        return false;
    case WM_GETMINMAXINFO:
        ApplyTrackSizes(reinterpret_cast<MINMAXINFO*>(lParam));
        return false;
    case WM_MOUSEACTIVATE:
        // The click itself still arrives with this answer; the window merely does not become the
        // active one.
        if (m_attributes.noActivate) {
            result = MA_NOACTIVATE;
            return true;
        }
        return false;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        // The window got or lost the keyboard: its focused control has it, or no longer.
        if (m_focus != nullptr) {
            m_focus->Invalidate();
            // m_focus stays set while the window is without the keyboard, so the same control has
            // it again on return. The observer is told null meanwhile.
            TellFocusObserver(msg == WM_SETFOCUS ? m_focus : nullptr);
        }
        return false;
    case WM_SETCURSOR:
        if (!HandleSetCursor(wParam, lParam))
            return false;
        result = TRUE;
        return true;
    case kAsyncNotifyMessage:
        FlushAsyncNotifications();
        return true;
    case WM_MOUSEMOVE:
    case WM_MOUSELEAVE:
    case WM_MOUSEHOVER:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_MBUTTONDOWN:
    case WM_MOUSEWHEEL:
    case WM_CAPTURECHANGED:
        return HandleMouse(msg, wParam, lParam);
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
    case WM_SYSKEYDOWN:
        return HandleKeyboard(msg, wParam, lParam);
    case WM_SYSCHAR:
        // Other Alt combinations go on to the default procedure.
        return HandleShortcut(static_cast<char16_t>(wParam));
    default:
        return HandleAccessibleMessage(msg, wParam, lParam, result);
    }
}

// A layered window starts from transparent pixels, with its "layeredimage" as background.
void CPaintManagerUI::PaintLayeredGround(RenderTarget& target, const RECT& area) {
    // Only the invalid area is cleared, but the image below is placed over the whole client area,
    // so that its scale and position do not depend on what is being repainted. The clip set by
    // HandlePaint limits what is drawn.
    target.Clear(area);
    const ImageDescriptor ground = ParseImageDescriptor(m_attributes.layeredImage);
    if (const CachedImage* image = GetImageFor(ground)) {
        RECT client{};
        GetClientRect(m_hwnd, &client);
        target.DrawImage(ViewOf(*image), ground, client);
    }
}

void CPaintManagerUI::HandlePaint() {
    PAINTSTRUCT paint{};
    // BeginPaint marks the invalid area as painted. It is called even without a tree, because
    // otherwise the system would keep sending WM_PAINT, and it has to be paired with the EndPaint
    // at the bottom.
    const HDC dc = BeginPaint(m_hwnd, &paint);
    if (m_root) {
        // Layout comes first, so that "windowinit" handlers and the painting see the controls in
        // place. LayoutRoot also invalidates the whole window again, so a further paint covers
        // what moved outside the present rcPaint.
        if (m_needLayout)
            LayoutRoot();
        if (!m_windowInitSent) {
            // Set before sending, so that a paint caused by a handler does not send the
            // notification a second time.
            m_windowInitSent = true;
            SendNotify(m_root.get(), u"windowinit");
        }
        // A notification handler may have replaced or dropped the tree.
        if (m_root && dc != nullptr && !IsRectEmpty(&paint.rcPaint)) {
            // One render target for the whole tree; nothing outside the invalid area changes.
            PaintTarget target(dc);
            if (target.Get() != nullptr) {
                ClipScope clip(*target.Get(), paint.rcPaint);
                if (m_attributes.layered)
                    PaintLayeredGround(*target.Get(), paint.rcPaint);
                m_root->DoPaint(dc, paint.rcPaint);
                if (m_attributes.showDirty)
                    target.Get()->DrawDirtyOutline(paint.rcPaint);
            }
            // The pixels are the window's already: this only has them composed with their alpha.
            if (m_attributes.layered) {
                // The layeredOpacity applies on top of the alpha of each pixel: a pixel with alpha
                // 200 under an opacity of 128 shows with about 100.
                const BLENDFUNCTION blend{AC_SRC_OVER, 0, m_attributes.layeredOpacity,
                                          AC_SRC_ALPHA};
                UpdateLayeredWindow(m_hwnd, nullptr, nullptr, nullptr, nullptr, nullptr, 0, &blend,
                                    ULW_ALPHA);
            }
        }
    }
    EndPaint(m_hwnd, &paint);
}

bool CPaintManagerUI::HandleSetCursor(WPARAM, LPARAM lParam) {
    // Over the borders and caption the default handling keeps its own cursors, such as the sizing
    // arrows.
    if (LOWORD(lParam) != HTCLIENT || !m_root)
        return false;
    POINT point{};
    GetCursorPos(&point);
    ScreenToClient(m_hwnd, &point);
    const CControlUI* over = FindEventTarget(point);
    const LPCWSTR cursor = over != nullptr ? over->CursorAt(point) : nullptr;
    // A control without a wish of its own leaves the choice to the default handling.
    if (cursor == nullptr)
        return false;
    SetCursor(LoadCursorW(nullptr, cursor));
    return true;
}

bool CPaintManagerUI::HandleMouse(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_MOUSEMOVE:
        return MouseMoved(wParam, PointOf(lParam));
    case WM_MOUSEHOVER:
        ShowTooltip(PointOf(lParam));
        return true;
    case WM_MOUSELEAVE:
        MouseLeft();
        return false;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        return LeftButtonDown(msg == WM_LBUTTONDBLCLK, wParam, PointOf(lParam));
    case WM_LBUTTONUP:
        return LeftButtonUp(wParam, PointOf(lParam));
    case WM_CAPTURECHANGED:
        CaptureChanged(reinterpret_cast<HWND>(lParam));
        return false;
    case WM_MBUTTONDOWN: {
        const POINT point = PointOf(lParam);
        CControlUI* target = FindEventTarget(point);
        if (target == nullptr)
            return false;
        SendEvent(target, UiEvent::MButtonDown, 0, point, wParam);
        return true;
    }
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
        return RightButton(msg == WM_RBUTTONDOWN, wParam, PointOf(lParam));
    case WM_MOUSEWHEEL:
        return Wheel(wParam, lParam);
    default:
        return false;
    }
}

bool CPaintManagerUI::MouseMoved(WPARAM keys, POINT point) {
    CControlUI* over = FindEventTarget(point);
    // The system reports one hover or leave and then forgets the request, so it has to be made
    // again.
    if (!m_trackingMouse || over != m_hot) {
        // The hover is asked for anew on every control entered, for its tooltip.
        TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_LEAVE | TME_HOVER, m_hwnd,
                              HOVER_DEFAULT};
        m_trackingMouse = TrackMouseEvent(&track) != FALSE;
    }
    if (m_tooltipControl != nullptr && over != m_tooltipControl)
        HideTooltip();
    if (over != m_hot) {
        CControlUI* left = m_hot;
        // m_hot moves on before either event is sent, so handlers already see the new state, and a
        // reaped control shows as a changed m_hot.
        m_hot = over;
        if (left != nullptr) {
            SendEvent(left, UiEvent::MouseLeave, 0, point);
            SendNotify(left, u"mouseleave");
        }
        // A handler may have destroyed the control that was entered.
        if (m_hot == over && over != nullptr) {
            SendEvent(over, UiEvent::MouseEnter, 0, point);
            if (m_hot == over)
                SendNotify(over, u"mouseenter");
        }
    }
    // While a button is held, the pressed control gets the moves wherever the mouse is, so a drag
    // can go beyond its edges.
    SendEvent(m_pushed != nullptr ? m_pushed : m_hot, UiEvent::MouseMove, 0, point, keys);
    return m_hot != nullptr || m_pushed != nullptr;
}

void CPaintManagerUI::MouseLeft() {
    m_trackingMouse = false;
    HideTooltip();
    CControlUI* left = m_hot;
    m_hot = nullptr;
    if (left != nullptr) {
        SendEvent(left, UiEvent::MouseLeave);
        SendNotify(left, u"mouseleave");
    }
}

bool CPaintManagerUI::LeftButtonDown(bool doubleClick, WPARAM keys, POINT point) {
    HideTooltip();
    CControlUI* target = FindEventTarget(point);
    if (target == nullptr)
        return false;
    // The press is recorded before the focus moves, so that ReapObjects can clear it if a focus
    // handler destroys the target. The capture brings the release to this window even when it
    // happens outside.
    m_pushed = target;
    SetCapture(m_hwnd);
    if (target->AcceptsFocus() && target->IsKeyboardEnabled() && target->IsEnabled()) {
        SetFocusCues(false);
        SetFocus(target);
    }
    // A focus handler may have destroyed the control.
    if (m_pushed == target)
        SendEvent(target, doubleClick ? UiEvent::DoubleClick : UiEvent::ButtonDown, 0, point, keys);
    return true;
}

bool CPaintManagerUI::LeftButtonUp(WPARAM keys, POINT point) {
    CControlUI* target = m_pushed;
    // Cleared before the capture is released: ReleaseCapture sends WM_CAPTURECHANGED at once, and
    // CaptureChanged would otherwise send a ButtonUp of its own. The control would then get two.
    m_pushed = nullptr;
    if (GetCapture() == m_hwnd)
        ReleaseCapture();
    if (target == nullptr)
        return false;
    // The release goes to the control that was pressed, not to the one under the mouse; the point
    // lets the control tell whether it was let go inside.
    SendEvent(target, UiEvent::ButtonUp, 0, point, keys);
    return true;
}

// The press ends without a click when another window takes the mouse.
void CPaintManagerUI::CaptureChanged(HWND newCapture) {
    if (newCapture != m_hwnd && m_pushed != nullptr) {
        CControlUI* target = m_pushed;
        m_pushed = nullptr;
        // The point (-1, -1) lies outside the client area, which starts at 0, 0, so the control
        // can end its pressed state without taking this for a click.
        SendEvent(target, UiEvent::ButtonUp, 0, POINT{-1, -1});
    }
}

bool CPaintManagerUI::RightButton(bool down, WPARAM keys, POINT point) {
    HideTooltip();
    CControlUI* target = FindEventTarget(point);
    if (target == nullptr)
        return false;
    if (down && target->AcceptsFocus() && target->IsKeyboardEnabled() && target->IsEnabled())
        SetFocus(target);
    // Ask again: a focus handler may have destroyed the control.
    SendEvent(FindEventTarget(point), down ? UiEvent::RButtonDown : UiEvent::RButtonUp, 0, point,
              keys);
    return true;
}

// The wheel's point is in screen coordinates.
bool CPaintManagerUI::Wheel(WPARAM wParam, LPARAM lParam) {
    HideTooltip();
    POINT point = PointOf(lParam);
    ScreenToClient(m_hwnd, &point);
    CControlUI* target = FindEventTarget(point);
    if (target == nullptr)
        return false;
    // The point handed on is in client coordinates, while lParam still holds the screen position.
    // The wheel's distance is in the high word of wParam.
    SendEvent(target, UiEvent::ScrollWheel, 0, point, wParam, lParam);
    return true;
}

HWND CPaintManagerUI::GetTooltipWindow() const {
    return m_tooltip ? m_tooltip->GetWindow() : nullptr;
}

// A text "Save" with the keys "Ctrl+S" gives "Save (Ctrl+S)". If one of the two is empty, the
// other stands alone, without brackets; if both are, the result is empty and ShowTooltip shows
// nothing.
std::u16string CPaintManagerUI::ToolTipText(const CControlUI& control) {
    std::u16string text = ProcessMultiLanguageTokens(control.GetToolTip());
    const std::u16string keys = control.GetKeyNames();
    if (keys.empty() || text.empty())
        return text + keys;
    return text + u" (" + keys + u")";
}

void CPaintManagerUI::ShowTooltip(POINT point) {
    CControlUI* over = FindEventTarget(point);
    const std::u16string text = over != nullptr ? ToolTipText(*over) : std::u16string();
    // No tip while a button is held: the user is dragging or pressing.
    if (text.empty() || m_pushed != nullptr) {
        HideTooltip();
        return;
    }
    if (!m_tooltip)
        m_tooltip = std::make_unique<Tooltip>();
    POINT screen = point;
    ClientToScreen(m_hwnd, &screen);
    // The control is remembered only when the tip really appeared. MouseMoved hides the tip once
    // the mouse is over another control, and ReapObjects when this one goes.
    m_tooltipControl = m_tooltip->Show(m_hwnd, screen, text, GetDefaultFont()) ? over : nullptr;
}

void CPaintManagerUI::HideTooltip() {
    m_tooltipControl = nullptr;
    if (m_tooltip)
        m_tooltip->Hide();
}

bool CPaintManagerUI::HandleShortcut(char16_t character) {
    if (!m_root || character == 0)
        return false;
    // Case is folded on both sides, so Alt+S and Alt+Shift+S find the same control. Of several
    // controls with one shortcut, the first shown and enabled one in tree order wins.
    const char16_t wanted = ToLowerAscii(character);
    CControlUI* found = nullptr;
    m_root->ForEach([&found, wanted](CControlUI& c) {
        if (found == nullptr && c.GetShortcut() != 0 && ToLowerAscii(c.GetShortcut()) == wanted &&
            c.IsShown() && c.IsEnabled())
            found = &c;
    });
    if (found == nullptr)
        return false;
    HideTooltip();
    if (found->AcceptsFocus() && found->IsKeyboardEnabled()) {
        SetFocusCues(true);
        SetFocus(found);
        // A focus handler may have moved the focus on, or destroyed the control.
        if (m_focus != found)
            return true;
    }
    found->Activate();
    return true;
}

bool CPaintManagerUI::HandleHotkey(WPARAM key, LPARAM lParam) {
    if (!m_root)
        return false;
    // The modifiers belong to the comparison, so Ctrl+S does not match a control whose hotkey is
    // Ctrl+Shift+S. A negative key state means that the key is down.
    const Hotkey pressed{key, GetKeyState(static_cast<int>(VK_CONTROL)) < 0,
                         GetKeyState(static_cast<int>(VK_SHIFT)) < 0,
                         GetKeyState(static_cast<int>(VK_MENU)) < 0};
    CControlUI* found = nullptr;
    m_root->ForEach([&found, &pressed](CControlUI& c) {
        if (found == nullptr && c.GetHotkey() == pressed && c.IsShown() && c.IsEnabled())
            found = &c;
    });
    if (found == nullptr)
        return false;
    // A key held down runs the command once.
    if ((lParam & (LPARAM{1} << 30)) != 0)
        return true;
    HideTooltip();
    // As a click would, the focus goes to the control first (its "killfocus" rebuilds what
    // depends on the control left), and then back: the keyboard stays where the user was.
    CControlUI* previous = m_focus;
    if (found->AcceptsFocus() && found->IsKeyboardEnabled()) {
        SetFocus(found);
        // This also covers a control destroyed by a focus handler, since ReapObjects then sets
        // m_focus to null. The key still counts as used.
        if (m_focus != found)
            return true;
    }
    found->Activate();
    // The focus goes back only if the command left it on found; a command that moved it elsewhere
    // has the last word. The previous control may have been destroyed by the command, hence the
    // search in the tree.
    if (previous != nullptr && previous != found && m_focus == found && Contains(previous))
        SetFocus(previous);
    return true;
}

bool CPaintManagerUI::HandleKeyboard(UINT msg, WPARAM wParam, LPARAM lParam) {
    // Hotkeys come before the focused control, so a text field does not receive a key press that
    // is a hotkey of the window.
    if ((msg == WM_KEYDOWN || msg == WM_SYSKEYDOWN) && HandleHotkey(wParam, lParam))
        return true;
    // Ctrl+Tab leaves a field that takes the Tab key itself.
    const bool control = GetKeyState(static_cast<int>(VK_CONTROL)) < 0;
    if (msg == WM_KEYDOWN && wParam == VK_TAB &&
        (m_focus == nullptr || !m_focus->WantsTab() || control)) {
        SetFocusCues(true);
        SetNextTabControl(GetKeyState(static_cast<int>(VK_SHIFT)) >= 0);
        return true;
    }
    if (m_focus == nullptr)
        return false;
    // The Tab press that moved the focus is followed by a WM_CHAR with the tab character. It is
    // swallowed here, or the newly focused control would receive it as typed text.
    if (msg == WM_CHAR && wParam == u'\t' && (!m_focus->WantsTab() || control))
        return true;
    // F10 is a system key, so Shift+F10 comes as WM_SYSKEYDOWN; it asks for the context menu like
    // the menu key does.
    const bool shiftF10 =
        msg == WM_SYSKEYDOWN && wParam == VK_F10 && GetKeyState(static_cast<int>(VK_SHIFT)) < 0;
    if ((msg == WM_KEYDOWN && wParam == VK_APPS) || shiftF10) {
        SendEvent(m_focus, UiEvent::ContextMenu, wParam, {}, wParam, lParam);
        return true;
    }
    // The remaining system keys go to the default handling, which Alt+F4 needs to close the
    // window.
    if (msg == WM_SYSKEYDOWN)
        return false;
    const UiEvent type = msg == WM_KEYDOWN ? UiEvent::KeyDown
                         : msg == WM_KEYUP ? UiEvent::KeyUp
                                           : UiEvent::Char;
    SendEvent(m_focus, type, wParam, {}, wParam, lParam);
    return true;
}

void CPaintManagerUI::SetWindowAttribute(std::u16string_view name, std::u16string_view value) {
    // The value is stored first in any case; the branches below only bring an existing window in
    // line with it.
    m_attributes.Apply(name, value);
    if (EqualsNoCase(name, u"size") && IsWindowSize(ParseSize(value))) {
        SetInitSize(m_attributes.initSize.cx, m_attributes.initSize.cy);
    } else if (EqualsNoCase(name, u"opacity")) {
        SetOpacity(m_attributes.opacity);
    } else if ((name == u"layered" || name == u"layeredimage") && m_hwnd != nullptr) {
        const DWORD exStyle = static_cast<DWORD>(GetWindowLongW(m_hwnd, GWL_EXSTYLE));
        SetWindowLongW(m_hwnd, GWL_EXSTYLE, static_cast<LONG>(exStyle | WS_EX_LAYERED));
    }
}

const UiString* CPaintManagerUI::GetWindowCustomAttribute(std::u16string_view name) const {
    return m_attributes.Custom(name);
}

void CPaintManagerUI::SetInitSize(int width, int height) {
    m_attributes.initSize = SIZE{width, height};
    // Once a tree is attached the window keeps the size it has.
    if (!m_root && m_hwnd != nullptr)
        SetWindowPos(m_hwnd, nullptr, 0, 0, width, height,
                     SWP_NOZORDER | SWP_NOMOVE | SWP_NOACTIVATE);
}

void CPaintManagerUI::SetOpacity(BYTE opacity) {
    m_attributes.opacity = opacity;
    if (m_hwnd == nullptr)
        return;
    const DWORD exStyle = static_cast<DWORD>(GetWindowLongW(m_hwnd, GWL_EXSTYLE));
    // The layered style has to be there before SetLayeredWindowAttributes, which fails without it.
    // The other style bits are read and kept. An opacity of 255 is solid and 0 invisible; the
    // colour key of 0 has no effect under LWA_ALPHA alone.
    SetWindowLongW(m_hwnd, GWL_EXSTYLE, static_cast<LONG>(exStyle | WS_EX_LAYERED));
    SetLayeredWindowAttributes(m_hwnd, 0, opacity, LWA_ALPHA);
}

} // namespace DuiLib
