/*
 * Answers UI Automation's requests for the window with COM elements that read the latest snapshot,
 * and announces new messages. UiaTree and its elements share one Shared; an element keeps just a
 * node id and looks the node up under the lock at each call. The first WM_GETOBJECT for the root
 * loads the library and makes the root element, and Navigate makes the others as a client walks
 * the tree. Publish swaps the snapshot from the first, but raises events once that request has set
 * things up.
 */
#include "accessibility/uia/uia_tree.h"

#include <ole2.h>
#include <uiautomationcore.h>
#include <windows.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <mutex>
#include <string>

#include "os/module.h"
#include "os/win32/wide.h"

namespace accessibility {

namespace {

using os::win32::Wide;

// MinGW-w64 has no import library for uiautomationcore and lacks some ids: their documented
// values.
constexpr PROPERTYID kBoundingRectangle = 30001;
constexpr PROPERTYID kControlType = 30003;
constexpr PROPERTYID kName = 30005;
constexpr PROPERTYID kHelpText = 30013;
constexpr PROPERTYID kIsControlElement = 30016;
constexpr PROPERTYID kIsContentElement = 30017;
constexpr PROPERTYID kIsOffscreen = 30022;
constexpr PROPERTYID kLiveSetting = 30135;
constexpr PROPERTYID kHeadingLevel = 30173;
constexpr int kHeadingLevel1 = 80051;
constexpr int kListItemControl = 50007;
constexpr int kListControl = 50008;
constexpr int kTextControl = 50020;
constexpr int kPolite = 1;
constexpr EVENTID kLiveRegionChanged = 20024;
constexpr LONG kRootObjectId = -25;  // UiaRootObjectId
constexpr int kAppendRuntimeId = 3;  // UiaAppendRuntimeId

// uiautomationcore's entries (its MinGW-w64 header does not compile as C++).
using ReturnRawElementProviderCall = LRESULT(WINAPI*)(HWND, WPARAM, LPARAM, IRawElementProviderSimple*);
using HostProviderFromHwndCall = HRESULT(WINAPI*)(HWND, IRawElementProviderSimple**);
using RaiseAutomationEventCall = HRESULT(WINAPI*)(IRawElementProviderSimple*, EVENTID);

// What the program needs of uiautomationcore and oleaut32, taken from the system's folder.
struct Uia {
  ReturnRawElementProviderCall ReturnRawElementProvider = nullptr;
  HostProviderFromHwndCall HostProviderFromHwnd = nullptr;
  RaiseAutomationEventCall RaiseAutomationEvent = nullptr;
  decltype(&SysAllocStringLen) AllocString = nullptr;
  decltype(&SafeArrayCreateVector) CreateVector = nullptr;
  decltype(&SafeArrayPutElement) PutElement = nullptr;

  // The static is filled once, however many threads ask, and a failure is remembered too: later
  // calls return null again without another try.
  static const Uia* Load() {
    static const Uia uia = [] {
      Uia loaded;
      os::Module core("uiautomationcore.dll");
      os::Module ole("oleaut32.dll");
      if (!core || !ole) return loaded;
      auto take = [](os::Module& module, const char* name, auto& function) {
        // `function` is a reference parameter, so its decltype is a reference type; Find needs the
        // plain function pointer type.
        function = module.Find<std::remove_reference_t<decltype(function)>>(name);
      };
      take(core, "UiaReturnRawElementProvider", loaded.ReturnRawElementProvider);
      take(core, "UiaHostProviderFromHwnd", loaded.HostProviderFromHwnd);
      take(core, "UiaRaiseAutomationEvent", loaded.RaiseAutomationEvent);
      take(ole, "SysAllocStringLen", loaded.AllocString);
      take(ole, "SafeArrayCreateVector", loaded.CreateVector);
      take(ole, "SafeArrayPutElement", loaded.PutElement);
      return loaded;
    }();
    // RaiseAutomationEvent is not required: without it elements can still be read, and Publish
    // raises nothing.
    const bool whole = uia.ReturnRawElementProvider && uia.HostProviderFromHwnd && uia.AllocString &&
                       uia.CreateVector && uia.PutElement;
    return whole ? &uia : nullptr;
  }
};

}  // namespace

// What every element reads, behind one lock: UI Automation may call from its own threads.
struct UiaTree::Shared {
  explicit Shared(const Snapshot& first) : now(first) {}
  std::mutex lock;
  // Replaced whole by Publish; readers hold `lock` while they use it.
  Snapshot now;
  HWND window = nullptr;
  Host* host = nullptr;
  const Uia* uia = nullptr;
  // Holds one reference, released by ~UiaTree. The root element in turn holds this Shared, so the
  // two keep each other alive until that release.
  IRawElementProviderSimple* root = nullptr;
  // The window's own provider, taken once on the window's thread: asked for from another
  // thread while the window's thread hands ours over, it would wait on it.
  IRawElementProviderSimple* host_provider = nullptr;
};

namespace {

// A light handle on one node, counted as COM objects are. It starts with one reference, which
// belongs to whoever called new, and deletes itself when the last is released. Several elements
// may stand for the same node at once; a client tells that they are the same by GetRuntimeId.
class Element : public IRawElementProviderSimple,
                public IRawElementProviderFragment,
                public IRawElementProviderFragmentRoot {
 public:
  Element(std::shared_ptr<UiaTree::Shared> shared, NodeId node) : shared_(std::move(shared)), node_(node) {}
  virtual ~Element() = default;

  // IUnknown
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** out) override {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    // Each of the three bases brings its own IUnknown, so IUnknown is answered through the same
    // one each time: COM compares that pointer to tell whether two objects are one. The fragment
    // root is offered by the window alone.
    if (id == __uuidof(IUnknown) || id == __uuidof(IRawElementProviderSimple)) {
      *out = static_cast<IRawElementProviderSimple*>(this);
    } else if (id == __uuidof(IRawElementProviderFragment)) {
      *out = static_cast<IRawElementProviderFragment*>(this);
    } else if (id == __uuidof(IRawElementProviderFragmentRoot) && node_ == Snapshot::kWindow) {
      *out = static_cast<IRawElementProviderFragmentRoot*>(this);
    } else {
      return E_NOINTERFACE;
    }
    // The pointer handed out carries a reference of its own, which the caller releases.
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override {
    // Kept in a local because the members are gone once the object has deleted itself.
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }

  // IRawElementProviderSimple
  HRESULT STDMETHODCALLTYPE get_ProviderOptions(ProviderOptions* options) override {
    if (options == nullptr) return E_POINTER;
    *options = ProviderOptions_ServerSideProvider;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetPatternProvider(PATTERNID, IUnknown** provider) override {
    if (provider == nullptr) return E_POINTER;
    *provider = nullptr;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetPropertyValue(PROPERTYID property, VARIANT* value) override {
    if (value == nullptr) return E_POINTER;
    // An empty value with S_OK means that the element has nothing to say about the property, and
    // UI Automation falls back to its default or to the host's. The early returns below rely on
    // it.
    value->vt = VT_EMPTY;
    const std::lock_guard lock(shared_->lock);
    const Node node = shared_->now.At(node_);
    switch (property) {
      case kName:
        return Text(node.name, value);
      case kHelpText:
        return node.description.empty() ? S_OK : Text(node.description, value);
      case kControlType:
        if (node.role == Role::kWindow) return S_OK;  // the window's own, from its host
        value->vt = VT_I4;
        // A heading stays a list item, so that the list's items are of one type; what sets it
        // apart is the heading level below.
        value->lVal = node.role == Role::kList                                      ? kListControl
                      : node.role == Role::kListItem || node.role == Role::kHeading ? kListItemControl
                                                                                    : kTextControl;
        return S_OK;
      case kHeadingLevel:
        if (node.role != Role::kHeading) return S_OK;
        value->vt = VT_I4;
        value->lVal = kHeadingLevel1;
        return S_OK;
      case kIsControlElement:
      case kIsContentElement:
        value->vt = VT_BOOL;
        value->boolVal = VARIANT_TRUE;
        return S_OK;
      case kIsOffscreen:
        value->vt = VT_BOOL;
        value->boolVal = node.showing ? VARIANT_FALSE : VARIANT_TRUE;
        return S_OK;
      case kLiveSetting:
        if (!node.live) return S_OK;
        value->vt = VT_I4;
        value->lVal = kPolite;
        return S_OK;
      default:
        return S_OK;
    }
  }
  HRESULT STDMETHODCALLTYPE get_HostRawElementProvider(IRawElementProviderSimple** host) override {
    if (host == nullptr) return E_POINTER;
    *host = nullptr;
    // Just the window's element has a native window behind it; the others answer null, which marks
    // them as parts of the fragment.
    if (node_ != Snapshot::kWindow || shared_->host_provider == nullptr) return S_OK;
    shared_->host_provider->AddRef();
    *host = shared_->host_provider;
    return S_OK;
  }

  // IRawElementProviderFragment
  // The window is the root; its native button is the system's own, reached through the
  // window's host provider, so the fragment leaves it out.
  HRESULT STDMETHODCALLTYPE Navigate(NavigateDirection direction, IRawElementProviderFragment** out) override {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    // Held to the end of the call, as Ours reads the snapshot too. The mutex is not recursive, so
    // nothing called from here may take it: QueryInterface and Element's constructor do not.
    const std::lock_guard lock(shared_->lock);
    const Snapshot& now = shared_->now;
    NodeId to = kNoNode;
    switch (direction) {
      case NavigateDirection_Parent:
        // The window gives no parent and no siblings: its place among other windows comes from its
        // host provider.
        if (node_ != Snapshot::kWindow) to = now.Parent(node_);
        break;
      case NavigateDirection_FirstChild:
        to = Ours(node_, 0, +1);
        break;
      case NavigateDirection_LastChild:
        // With no children the search starts at index -1 and ends at once with kNoNode.
        to = Ours(node_, now.ChildCount(node_) - 1, -1);
        break;
      case NavigateDirection_NextSibling:
      case NavigateDirection_PreviousSibling:
        if (node_ != Snapshot::kWindow) {
          const int step = direction == NavigateDirection_NextSibling ? +1 : -1;
          // Starts one place past this node and goes on the same way over buttons: from index 0,
          // with a button at 1 and a label at 2, the next sibling is the label.
          to = Ours(now.Parent(node_), now.IndexInParent(node_) + step, step);
        }
        break;
    }
    // Success with a null pointer says that there is no element in that direction.
    if (to == kNoNode) return S_OK;
    // The window is always the one root element, given out with a new reference. Any other node
    // gets a fresh element whose first reference passes to the caller.
    if (to == Snapshot::kWindow) {
      return shared_->root->QueryInterface(__uuidof(IRawElementProviderFragment), reinterpret_cast<void**>(out));
    }
    *out = new Element(shared_, to);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetRuntimeId(SAFEARRAY** id) override {
    if (id == nullptr) return E_POINTER;
    *id = nullptr;
    if (node_ == Snapshot::kWindow) return S_OK;  // its host's
    // The leading constant has UI Automation put the host window's own id in front. A node id has
    // 64 bits and the array holds ints, so it is split at bit 31, which keeps the low part from
    // going negative: node 5 gives 3, 0, 5, and node 2147483648 gives 3, 1, 0.
    const int parts[] = {kAppendRuntimeId, int(node_ >> 31), int(node_ & 0x7FFFFFFF)};
    SAFEARRAY* array = shared_->uia->CreateVector(VT_I4, 0, 3);
    if (array == nullptr) return E_OUTOFMEMORY;
    // PutElement copies the value; the cast is there because its parameter is not const.
    for (LONG i = 0; i < 3; ++i) shared_->uia->PutElement(array, &i, const_cast<int*>(&parts[i]));
    *id = array;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_BoundingRectangle(UiaRect* rect) override {
    if (rect == nullptr) return E_POINTER;
    const std::lock_guard lock(shared_->lock);
    const Box box = shared_->now.At(node_).box;
    const View& view = shared_->now.TheView();
    // UI Automation wants desktop pixels: a box at 13, 5 in a window at 100, 200 is given as 113,
    // 205. Where the window's place is unknown it counts as 0, 0.
    rect->left = double(box.left + view.screen_x.value_or(0));
    rect->top = double(box.top + view.screen_y.value_or(0));
    rect->width = box.width;
    rect->height = box.height;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetEmbeddedFragmentRoots(SAFEARRAY** roots) override {
    if (roots == nullptr) return E_POINTER;
    *roots = nullptr;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE SetFocus() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE get_FragmentRoot(IRawElementProviderFragmentRoot** root) override {
    if (root == nullptr) return E_POINTER;
    return shared_->root->QueryInterface(__uuidof(IRawElementProviderFragmentRoot), reinterpret_cast<void**>(root));
  }

  // IRawElementProviderFragmentRoot
  HRESULT STDMETHODCALLTYPE ElementProviderFromPoint(double, double, IRawElementProviderFragment** out) override {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetFocus(IRawElementProviderFragment** out) override {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;  // the focus is on the native button, which its own window tells
    return S_OK;
  }

 private:
  // The first child of `parent` from its `index`-th on, stepping by `step`, that is ours.
  NodeId Ours(NodeId parent, std::int64_t index, int step) const {
    // The caller holds the lock. The bounds are tested before each step, so a start before the
    // first child or past the last gives kNoNode.
    const Snapshot& now = shared_->now;
    for (; index >= 0 && index < now.ChildCount(parent); index += step) {
      const NodeId child = now.Child(parent, index);
      // Buttons are passed over because the system already presents the native ones; returning
      // them here would have them read twice.
      if (!now.ButtonOf(child)) return child;
    }
    return kNoNode;
  }

  HRESULT Text(const std::string& text, VARIANT* value) const {
    const std::wstring wide = Wide(text);
    value->vt = VT_BSTR;
    // The length is passed, so the text need not end in a null. The string belongs to the caller,
    // who frees it with the VARIANT.
    value->bstrVal = shared_->uia->AllocString(wide.data(), UINT(wide.size()));
    return value->bstrVal != nullptr ? S_OK : E_OUTOFMEMORY;
  }

  std::shared_ptr<UiaTree::Shared> shared_;
  NodeId node_;
  std::atomic<ULONG> references_{1};
};

}  // namespace

UiaTree::UiaTree(const Snapshot& first, Host& host) : shared_(std::make_shared<Shared>(first)) {
  shared_->host = &host;
}

UiaTree::~UiaTree() {
  // The tree may outlive its window, so the handle is checked first. Zeros and a null provider
  // tell UI Automation to let go of what it holds for the window.
  if (shared_->uia != nullptr && IsWindow(shared_->window)) {
    shared_->uia->ReturnRawElementProvider(shared_->window, 0, 0, nullptr);
  }
  // Drops the reference that Provide took with new. Elements that a client still holds keep Shared
  // alive after the tree has gone.
  if (shared_->root != nullptr) shared_->root->Release();
  if (shared_->host_provider != nullptr) shared_->host_provider->Release();
}

bool UiaTree::Answer(forms::NativeMessage& message) {
  HWND window = static_cast<HWND>(message.window);
  // Compared as 32 bits, since the upper half of a 64-bit LPARAM need not carry the sign.
  if (message.message == WM_GETOBJECT && LONG(message.l) == kRootObjectId) {
    message.result = Provide(window, WPARAM(message.w), LPARAM(message.l));
    // A zero result means that no provider could be given, and the message is then not claimed.
    return message.result != 0;
  }
  // The window's end lets go of the providers handed out for it.
  if (message.message == WM_DESTROY && window == shared_->window && shared_->uia != nullptr) {
    shared_->uia->ReturnRawElementProvider(window, 0, 0, nullptr);
  }
  // WM_DESTROY comes here too: it is only watched, so the window's own handling still goes on.
  return false;
}

// uiautomationcore is loaded on the first request, when a client first asks.
LRESULT UiaTree::Provide(HWND window, WPARAM w, LPARAM l) {
  if (shared_->window == nullptr) shared_->window = window;
  if (shared_->uia == nullptr) {
    // When the library cannot be loaded `uia` stays null and the answer is 0, so no element is
    // ever made and Publish raises nothing.
    shared_->uia = Uia::Load();
    if (shared_->uia == nullptr) return 0;
    shared_->root = new Element(shared_, Snapshot::kWindow);
    // On success the pointer comes with a reference, which ~UiaTree releases. On failure the
    // window's element simply answers that it has no host.
    if (FAILED(shared_->uia->HostProviderFromHwnd(shared_->window, &shared_->host_provider))) {
      shared_->host_provider = nullptr;
    }
  }
  return shared_->uia->ReturnRawElementProvider(shared_->window, w, l, shared_->root);
}

void UiaTree::Publish(const Snapshot& snapshot) {
  std::vector<Event> events;
  {
    const std::lock_guard lock(shared_->lock);
    // Compared before the old snapshot is overwritten. The lock ends with this block, before any
    // event is raised: a client that hears one may read the element straight away, and that read
    // takes the same lock.
    events = Diff(shared_->now, snapshot);
    shared_->now = snapshot;
  }
  // A message that has come is announced, politely: where no client has asked yet, none listens.
  if (shared_->uia == nullptr || shared_->uia->RaiseAutomationEvent == nullptr) return;
  for (const Event& event : events) {
    // The kind is tested first because a removed node's id belongs to the snapshot before and must
    // not be looked up in the new one.
    if (event.kind != Event::Kind::kAdded || !snapshot.At(event.node).live) continue;
    Element* label = new Element(shared_, event.node);
    shared_->uia->RaiseAutomationEvent(label, kLiveRegionChanged);
    // Gives back the reference from new; UI Automation takes its own if it keeps the element.
    label->Release();
  }
}

}  // namespace accessibility
