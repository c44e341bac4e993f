// The window's nodes (access/model.h) as ATK objects, which atk-bridge serves to AT-SPI
// screen readers: an object for each node a reader has asked for, and the model's events as
// ATK's signals.
//
// Built as a module of its own, loaded only when assistive technology is on, so that no ATK
// library is mapped otherwise.
//
// Every object lives on one thread of its own, which runs GLib's main loop for the bridge's
// D-Bus connection. The window's thread hands over each snapshot (Publish) and takes clicks
// back through the host; ATK is never touched from two threads.
#include <atk-bridge.h>
#include <atk/atk.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>

#include "accessibility/model.h"

using accessibility::NodeId;
using accessibility::Role;

extern "C" {

struct CreditsAccessible {
  AtkObject parent;
  NodeId node;
};

struct CreditsAccessibleClass {
  AtkObjectClass parent_class;
};

GType credits_accessible_get_type();
static void credits_accessible_component_init(AtkComponentIface* iface);
static void credits_accessible_action_init(AtkActionIface* iface);

G_DEFINE_TYPE_WITH_CODE(CreditsAccessible, credits_accessible, ATK_TYPE_OBJECT,
                        G_IMPLEMENT_INTERFACE(ATK_TYPE_COMPONENT, credits_accessible_component_init)
                            G_IMPLEMENT_INTERFACE(ATK_TYPE_ACTION, credits_accessible_action_init))
}

namespace {

CreditsAccessible* Of(gpointer object) { return reinterpret_cast<CreditsAccessible*>(object); }

// Everything the objects read, kept on the tree's thread.
struct State {
  explicit State(const accessibility::Snapshot& first) : now(first) {}
  accessibility::Snapshot now;
  accessibility::Host* host = nullptr;
  std::unordered_map<NodeId, AtkObject*> objects;  // those made: asked for, or announced
};

State* state = nullptr;

AtkRole RoleOf(Role role) {
  switch (role) {
    case Role::kApplication:
      return ATK_ROLE_APPLICATION;
    case Role::kWindow:
      return ATK_ROLE_FRAME;
    case Role::kList:
      return ATK_ROLE_LIST;
    case Role::kListItem:
      return ATK_ROLE_LIST_ITEM;
    case Role::kHeading:
      return ATK_ROLE_HEADING;
    case Role::kButton:
      return ATK_ROLE_PUSH_BUTTON;
    case Role::kLabel:
      return ATK_ROLE_LABEL;
  }
  return ATK_ROLE_UNKNOWN;
}

// The object of node `id`, made the first time it is wanted; null for no node.
AtkObject* Object(NodeId id) {
  if (!state->now.Has(id)) return nullptr;
  if (const auto found = state->objects.find(id); found != state->objects.end()) return found->second;
  const accessibility::Node node = state->now.At(id);
  CreditsAccessible* object = Of(g_object_new(credits_accessible_get_type(), nullptr));
  object->node = id;
  AtkObject* atk = &object->parent;
  atk->role = RoleOf(node.role);
  atk_object_set_name(atk, node.name.c_str());
  if (!node.description.empty()) atk_object_set_description(atk, node.description.c_str());
  state->objects.emplace(id, atk);
  if (AtkObject* parent = Object(state->now.Parent(id))) atk_object_set_parent(atk, parent);
  return atk;
}

accessibility::Node NodeOf(gpointer object) { return state->now.At(Of(object)->node); }

// ---- AtkObject ----

gint NChildren(AtkObject* atk) { return state->now.ChildCount(Of(atk)->node); }

AtkObject* RefChild(AtkObject* atk, gint i) {
  AtkObject* child = Object(state->now.Child(Of(atk)->node, i));
  return child != nullptr ? ATK_OBJECT(g_object_ref(child)) : nullptr;
}

gint IndexInParent(AtkObject* atk) { return gint(state->now.IndexInParent(Of(atk)->node)); }

AtkStateSet* RefStateSet(AtkObject* atk) {
  AtkStateSet* set = ATK_OBJECT_CLASS(credits_accessible_parent_class)->ref_state_set(atk);
  const accessibility::Node node = NodeOf(atk);
  if (node.role == Role::kApplication) return set;
  atk_state_set_add_state(set, ATK_STATE_ENABLED);
  atk_state_set_add_state(set, ATK_STATE_SENSITIVE);
  if (node.showing) {
    atk_state_set_add_state(set, ATK_STATE_VISIBLE);
    atk_state_set_add_state(set, ATK_STATE_SHOWING);
  }
  if (node.focused) {
    atk_state_set_add_state(set, ATK_STATE_FOCUSABLE);
    atk_state_set_add_state(set, ATK_STATE_FOCUSED);
  }
  // The window is the active one; the list's items are made when asked for, so the bridge
  // must not walk them all.
  if (node.role == Role::kWindow) atk_state_set_add_state(set, ATK_STATE_ACTIVE);
  if (node.role == Role::kList) atk_state_set_add_state(set, ATK_STATE_MANAGES_DESCENDANTS);
  return set;
}

AtkAttributeSet* Attribute(AtkAttributeSet* set, const char* name, const char* value) {
  auto* attribute = static_cast<AtkAttribute*>(g_malloc(sizeof(AtkAttribute)));
  attribute->name = g_strdup(name);
  attribute->value = g_strdup(value);
  return g_slist_prepend(set, attribute);
}

// A message the window shows is a polite live region, as browsers mark theirs: ATK has no
// call that announces, so readers speak a live region's new children.
AtkAttributeSet* Attributes(AtkObject* atk) {
  AtkAttributeSet* set = nullptr;
  if (NodeOf(atk).live) {
    set = Attribute(set, "live", "polite");
    set = Attribute(set, "container-live", "polite");
    set = Attribute(set, "atomic", "true");
    set = Attribute(set, "container-atomic", "true");
    set = Attribute(set, "relevant", "additions text");
    set = Attribute(set, "container-relevant", "additions text");
  }
  return set;
}

// ---- AtkComponent ----

void Extents(AtkComponent* component, gint* x, gint* y, gint* width, gint* height, AtkCoordType coords) {
  const NodeId id = Of(component)->node;
  const accessibility::Box box = state->now.At(id).box;
  int left = box.left, top = box.top;
  if (coords == ATK_XY_SCREEN) {
    left += state->now.TheView().screen_x.value_or(0);
    top += state->now.TheView().screen_y.value_or(0);
  } else if (coords == ATK_XY_PARENT) {
    const NodeId parent = state->now.Parent(id);
    if (parent != accessibility::kNoNode && parent != accessibility::Snapshot::kApplication) {
      const accessibility::Box outer = state->now.At(parent).box;
      left -= outer.left;
      top -= outer.top;
    }
  }
  if (x != nullptr) *x = left;
  if (y != nullptr) *y = top;
  if (width != nullptr) *width = box.width;
  if (height != nullptr) *height = box.height;
}

AtkLayer Layer(AtkComponent*) { return ATK_LAYER_WINDOW; }

// ---- AtkAction ----

gint NActions(AtkAction* action) { return NodeOf(action).clickable ? 1 : 0; }

gboolean DoAction(AtkAction* action, gint i) {
  const std::optional<std::size_t> button = state->now.ButtonOf(Of(action)->node);
  if (!button || i != 0) return FALSE;
  state->host->Click(*button);
  return TRUE;
}

const gchar* ActionName(AtkAction* action, gint i) { return NodeOf(action).clickable && i == 0 ? "click" : nullptr; }

// ---- The root, for atk-bridge ----

AtkObject* Root() { return state != nullptr ? Object(accessibility::Snapshot::kApplication) : nullptr; }
const gchar* ToolkitName() { return "credits"; }
const gchar* ToolkitVersion() { return "1"; }

// ---- Changes ----

void NotifyShowing(AtkObject* object, bool shows) {
  atk_object_notify_state_change(object, ATK_STATE_VISIBLE, shows);
  atk_object_notify_state_change(object, ATK_STATE_SHOWING, shows);
}

// Only objects a reader has asked for can change for it; a message is made as it comes, so
// that readers hear of it.
void Apply(const accessibility::Snapshot& next) {
  const accessibility::Snapshot before = std::exchange(state->now, next);
  for (const accessibility::Event& event : accessibility::Diff(before, next)) {
    using Kind = accessibility::Event::Kind;
    const auto found = state->objects.find(event.node);
    AtkObject* object = found != state->objects.end() ? found->second : nullptr;
    switch (event.kind) {
      case Kind::kShows:
      case Kind::kHides:
        if (object != nullptr) NotifyShowing(object, event.kind == Kind::kShows);
        break;
      case Kind::kRenamed:
        if (object != nullptr) atk_object_set_name(object, next.At(event.node).name.c_str());
        break;
      case Kind::kRemoved:
        if (object == nullptr) break;
        state->objects.erase(found);
        NotifyShowing(object, false);
        g_signal_emit_by_name(Object(event.parent), "children-changed::remove", gint(event.index), object);
        g_object_unref(object);
        break;
      case Kind::kAdded:
        g_signal_emit_by_name(Object(event.parent), "children-changed::add", gint(event.index), Object(event.node));
        break;
    }
  }
}

class AtkTree : public accessibility::Tree {
 public:
  // Returns once the tree's thread owns GLib's main context, so that what is published from
  // here on waits for that thread; the bridge registers with the desktop meanwhile.
  AtkTree(const accessibility::Snapshot& first, accessibility::Host* host) {
    std::unique_lock lock(lock_);
    thread_ = std::thread([this, first, host] { Run(first, host); });
    started_.wait(lock, [this] { return loop_ != nullptr; });
  }

  // The loop is told to end from within, so that it ends even if it had not yet begun.
  ~AtkTree() override {
    g_main_context_invoke(
        nullptr,
        [](gpointer loop) {
          g_main_loop_quit(static_cast<GMainLoop*>(loop));
          return gboolean(G_SOURCE_REMOVE);
        },
        loop_);
    thread_.join();
    g_main_loop_unref(loop_);
  }

  // Only the last snapshot handed over counts: the diff from the one the tree has is what
  // readers hear, however many came between.
  void Publish(const accessibility::Snapshot& snapshot) override {
    const std::lock_guard lock(lock_);
    const bool scheduled = pending_.has_value();
    pending_ = snapshot;
    if (!scheduled) g_main_context_invoke(nullptr, &AtkTree::TakePending, this);
  }

 private:
  static gboolean TakePending(gpointer self) {
    auto* tree = static_cast<AtkTree*>(self);
    std::optional<accessibility::Snapshot> snapshot;
    {
      const std::lock_guard lock(tree->lock_);
      snapshot.swap(tree->pending_);
    }
    if (snapshot && state != nullptr) Apply(*snapshot);
    return G_SOURCE_REMOVE;
  }

  void Run(const accessibility::Snapshot& first, accessibility::Host* host) {
    GMainContext* context = g_main_context_default();
    g_main_context_acquire(context);
    {
      const std::lock_guard lock(lock_);
      loop_ = g_main_loop_new(context, FALSE);
    }
    started_.notify_all();
    state = new State(first);
    state->host = host;
    AtkUtilClass* util = ATK_UTIL_CLASS(g_type_class_ref(ATK_TYPE_UTIL));
    util->get_root = Root;
    util->get_toolkit_name = ToolkitName;
    util->get_toolkit_version = ToolkitVersion;
    atk_bridge_adaptor_init(nullptr, nullptr);
    g_main_loop_run(loop_);
    atk_bridge_adaptor_cleanup();
    g_main_context_release(context);
  }

  std::mutex lock_;
  std::condition_variable started_;
  GMainLoop* loop_ = nullptr;
  std::optional<accessibility::Snapshot> pending_;
  std::thread thread_;
};

}  // namespace

extern "C" {

static void credits_accessible_init(CreditsAccessible*) {}

static void credits_accessible_class_init(CreditsAccessibleClass* klass) {
  AtkObjectClass* atk = ATK_OBJECT_CLASS(klass);
  atk->get_n_children = NChildren;
  atk->ref_child = RefChild;
  atk->get_index_in_parent = IndexInParent;
  atk->ref_state_set = RefStateSet;
  atk->get_attributes = Attributes;
}

static void credits_accessible_component_init(AtkComponentIface* iface) {
  iface->get_extents = Extents;
  iface->get_layer = Layer;
}

static void credits_accessible_action_init(AtkActionIface* iface) {
  iface->get_n_actions = NActions;
  iface->do_action = DoAction;
  iface->get_name = ActionName;
}

// The module's one entry: builds the tree and serves it until it is deleted.
__attribute__((visibility("default"))) accessibility::Tree* credits_open_atk_tree(const accessibility::Snapshot* first,
                                                                                  accessibility::Host* host) {
  return new AtkTree(*first, host);
}
}
