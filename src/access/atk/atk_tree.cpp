// The window as ATK objects, which atk-bridge serves to AT-SPI screen readers.
//
// Built as a module of its own, loaded only when assistive technology is on, so that no ATK
// library is mapped otherwise. The tree:
//
//   application "Credits"
//     frame (the window; its description says how to move the credits)
//       list "Credits", whose items are the lines, made only when a reader asks for one
//       push button "OK", whose "click" action clicks it
//       label of a message the window shows, a polite live region, announced as it comes
//
// Every object lives on one thread of its own, which runs GLib's main loop for the bridge's
// D-Bus connection. The window's thread hands over what shows (Publish) and takes clicks
// back through the host; ATK is never touched from two threads.
#include <atk-bridge.h>
#include <atk/atk.h>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "access/tree.h"

namespace {

enum class Kind { kApplication, kFrame, kList, kItem, kButton, kLabel };

}  // namespace

extern "C" {

struct CreditsAccessible {
  AtkObject parent;
  Kind kind;
  int index;  // an item's line, a button's or a label's place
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
AtkObject* AsAtk(CreditsAccessible* object) { return &object->parent; }

// Everything the objects read, kept on the tree's thread.
struct State {
  accessibility::Content content;
  accessibility::View view;
  accessibility::Host* host = nullptr;
  AtkObject* application = nullptr;
  AtkObject* frame = nullptr;
  AtkObject* list = nullptr;
  std::vector<AtkObject*> buttons;
  std::vector<AtkObject*> labels;
  std::vector<AtkObject*> items;  // by line, null until asked for
  bool tops_in_order = true;      // the lines go down the content, so a search finds what shows
};

State* state = nullptr;

AtkObject* Make(Kind kind, int index, AtkObject* parent, AtkRole role, const std::string& name) {
  CreditsAccessible* object = Of(g_object_new(credits_accessible_get_type(), nullptr));
  object->kind = kind;
  object->index = index;
  AtkObject* atk = AsAtk(object);
  atk->role = role;
  atk_object_set_name(atk, name.c_str());
  if (parent != nullptr) atk_object_set_parent(atk, parent);
  return atk;
}

AtkObject* Item(int line) {
  if (line < 0 || std::size_t(line) >= state->content.lines.size()) return nullptr;
  if (state->items.empty()) state->items.assign(state->content.lines.size(), nullptr);
  AtkObject*& item = state->items[std::size_t(line)];
  if (item == nullptr) {
    item = Make(Kind::kItem, line, state->list, ATK_ROLE_LIST_ITEM, state->content.lines[std::size_t(line)].name);
  }
  return item;
}

// The lines that show in `view`: [first, last).
std::pair<std::size_t, std::size_t> ShownLines(const accessibility::View& view) {
  const std::vector<accessibility::Line>& lines = state->content.lines;
  if (view.shown_bottom <= view.shown_top) return {0, 0};
  if (!state->tops_in_order) {
    std::size_t first = lines.size(), last = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (accessibility::Shows(lines[i], view)) {
        first = std::min(first, i);
        last = i + 1;
      }
    }
    return first < last ? std::pair{first, last} : std::pair{std::size_t{0}, std::size_t{0}};
  }
  const double top = view.shown_top - view.content_top, bottom = view.shown_bottom - view.content_top;
  const auto first = std::partition_point(lines.begin(), lines.end(),
                                          [&](const accessibility::Line& line) { return line.bottom <= top; });
  const auto last =
      std::partition_point(first, lines.end(), [&](const accessibility::Line& line) { return line.top < bottom; });
  return {std::size_t(first - lines.begin()), std::size_t(last - lines.begin())};
}

bool LineShows(int line) {
  const std::size_t i = std::size_t(line);
  return i < state->content.lines.size() && accessibility::Shows(state->content.lines[i], state->view);
}

// Window pixels of an object, frame's top-left corner at 0, 0.
accessibility::Box BoxOf(const CreditsAccessible* object) {
  const accessibility::Content& content = state->content;
  const accessibility::View& view = state->view;
  switch (object->kind) {
    case Kind::kApplication:
    case Kind::kFrame:
      return content.window_box;
    case Kind::kList:
      return content.client;
    case Kind::kItem: {
      const accessibility::Line& line = content.lines[std::size_t(object->index)];
      const double top = std::floor(line.top + view.content_top);
      return {view.content_left, int(top), content.content_width, int(std::ceil(line.bottom - line.top))};
    }
    case Kind::kButton:
      return std::size_t(object->index) < content.buttons.size() ? content.buttons[std::size_t(object->index)].box
                                                                 : accessibility::Box{};
    case Kind::kLabel:
      return std::size_t(object->index) < view.labels.size() ? view.labels[std::size_t(object->index)].box
                                                             : accessibility::Box{};
  }
  return {};
}

// ---- AtkObject ----

gint NChildren(AtkObject* atk) {
  const CreditsAccessible* object = Of(atk);
  switch (object->kind) {
    case Kind::kApplication:
      return 1;
    case Kind::kFrame:
      return gint(1 + state->buttons.size() + state->labels.size());
    case Kind::kList:
      return gint(state->content.lines.size());
    default:
      return 0;
  }
}

AtkObject* RefChild(AtkObject* atk, gint i) {
  const CreditsAccessible* object = Of(atk);
  AtkObject* child = nullptr;
  if (object->kind == Kind::kApplication && i == 0) child = state->frame;
  if (object->kind == Kind::kFrame && i >= 0) {
    const std::size_t at = std::size_t(i);
    if (at == 0)
      child = state->list;
    else if (at - 1 < state->buttons.size())
      child = state->buttons[at - 1];
    else if (at - 1 - state->buttons.size() < state->labels.size())
      child = state->labels[at - 1 - state->buttons.size()];
  }
  if (object->kind == Kind::kList) child = Item(i);
  return child != nullptr ? ATK_OBJECT(g_object_ref(child)) : nullptr;
}

gint IndexInParent(AtkObject* atk) {
  const CreditsAccessible* object = Of(atk);
  switch (object->kind) {
    case Kind::kApplication:
      return -1;
    case Kind::kFrame:
    case Kind::kList:
      return 0;
    case Kind::kItem:
      return object->index;
    case Kind::kButton:
      return 1 + object->index;
    case Kind::kLabel:
      return gint(1 + state->buttons.size()) + object->index;
  }
  return -1;
}

AtkStateSet* RefStateSet(AtkObject* atk) {
  AtkStateSet* set = ATK_OBJECT_CLASS(credits_accessible_parent_class)->ref_state_set(atk);
  const CreditsAccessible* object = Of(atk);
  const bool shows = object->kind != Kind::kItem || LineShows(object->index);
  if (object->kind != Kind::kApplication) {
    atk_state_set_add_state(set, ATK_STATE_ENABLED);
    atk_state_set_add_state(set, ATK_STATE_SENSITIVE);
    if (shows) {
      atk_state_set_add_state(set, ATK_STATE_VISIBLE);
      atk_state_set_add_state(set, ATK_STATE_SHOWING);
    }
  }
  switch (object->kind) {
    case Kind::kFrame:
      atk_state_set_add_state(set, ATK_STATE_ACTIVE);
      break;
    case Kind::kList:
      // Its items are made when asked for: the bridge must not walk them all.
      atk_state_set_add_state(set, ATK_STATE_MANAGES_DESCENDANTS);
      break;
    case Kind::kButton:
      atk_state_set_add_state(set, ATK_STATE_FOCUSABLE);
      atk_state_set_add_state(set, ATK_STATE_FOCUSED);
      break;
    default:
      break;
  }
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
  if (Of(atk)->kind == Kind::kLabel) {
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
  const CreditsAccessible* object = Of(component);
  const accessibility::Box box = BoxOf(object);
  int left = box.left, top = box.top;
  if (coords == ATK_XY_SCREEN) {
    left += state->view.screen_x.value_or(0);
    top += state->view.screen_y.value_or(0);
  } else if (coords == ATK_XY_PARENT) {
    AtkObject* parent = atk_object_get_parent(ATK_OBJECT(component));
    if (parent != nullptr && parent != state->application) {
      const accessibility::Box outer = BoxOf(Of(parent));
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

gint NActions(AtkAction* action) { return Of(action)->kind == Kind::kButton ? 1 : 0; }

gboolean DoAction(AtkAction* action, gint i) {
  const CreditsAccessible* object = Of(action);
  if (object->kind != Kind::kButton || i != 0) return FALSE;
  state->host->Click(object->index);
  return TRUE;
}

const gchar* ActionName(AtkAction* action, gint i) {
  return Of(action)->kind == Kind::kButton && i == 0 ? "click" : nullptr;
}

// ---- The root, for atk-bridge ----

AtkObject* Root() { return state != nullptr ? state->application : nullptr; }
const gchar* ToolkitName() { return "credits"; }
const gchar* ToolkitVersion() { return "1"; }

// ---- Changes ----

void NotifyShowing(AtkObject* object, bool shows) {
  atk_object_notify_state_change(object, ATK_STATE_VISIBLE, shows);
  atk_object_notify_state_change(object, ATK_STATE_SHOWING, shows);
}

void Apply(const accessibility::View& view) {
  const auto [was_first, was_last] = ShownLines(state->view);
  const auto [first, last] = ShownLines(view);
  state->view = view;
  // Only objects a reader has asked for can change for it.
  if (!state->items.empty()) {
    auto tell = [&](std::size_t from, std::size_t to, bool shows) {
      for (std::size_t i = from; i < to; ++i) {
        if (state->items[i] != nullptr) NotifyShowing(state->items[i], shows);
      }
    };
    if (last <= was_first || first >= was_last) {
      tell(was_first, was_last, false);
      tell(first, last, true);
    } else {
      tell(was_first, std::min(first, was_last), false);
      tell(std::max(last, was_first), was_last, false);
      tell(first, std::min(was_first, last), true);
      tell(std::max(was_last, first), last, true);
    }
  }
  // Labels come and go with the window's own texts; a new one is announced.
  while (state->labels.size() > view.labels.size()) {
    AtkObject* gone = state->labels.back();
    state->labels.pop_back();
    const gint index = gint(1 + state->buttons.size() + state->labels.size());
    NotifyShowing(gone, false);
    g_signal_emit_by_name(state->frame, "children-changed::remove", index, gone);
    g_object_unref(gone);
  }
  for (std::size_t i = 0; i < view.labels.size(); ++i) {
    if (i < state->labels.size()) {
      if (view.labels[i].name != atk_object_get_name(state->labels[i])) {
        atk_object_set_name(state->labels[i], view.labels[i].name.c_str());
      }
      continue;
    }
    AtkObject* label = Make(Kind::kLabel, int(i), state->frame, ATK_ROLE_LABEL, view.labels[i].name);
    state->labels.push_back(label);
    g_signal_emit_by_name(state->frame, "children-changed::add", gint(1 + state->buttons.size() + i), label);
  }
}

void Build(accessibility::Content content, accessibility::Host* host) {
  state = new State();
  state->content = std::move(content);
  state->host = host;
  const accessibility::Content& built = state->content;
  const std::vector<accessibility::Line>& lines = state->content.lines;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    if (lines[i].top < lines[i - 1].top || lines[i].bottom < lines[i - 1].bottom) state->tops_in_order = false;
  }
  state->application = Make(Kind::kApplication, 0, nullptr, ATK_ROLE_APPLICATION, state->content.application);
  state->frame = Make(Kind::kFrame, 0, state->application, ATK_ROLE_FRAME, state->content.window);
  atk_object_set_description(state->frame, state->content.description.c_str());
  state->list = Make(Kind::kList, 0, state->frame, ATK_ROLE_LIST, state->content.list);
  for (std::size_t i = 0; i < built.buttons.size(); ++i) {
    state->buttons.push_back(Make(Kind::kButton, int(i), state->frame, ATK_ROLE_PUSH_BUTTON, built.buttons[i].name));
  }
}

class AtkTree : public accessibility::Tree {
 public:
  // Returns once the tree's thread owns GLib's main context, so that what is published from
  // here on waits for that thread; the bridge registers with the desktop meanwhile.
  AtkTree(const accessibility::Content& content, accessibility::Host* host) {
    std::unique_lock lock(lock_);
    thread_ = std::thread([this, content, host] { Run(content, host); });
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

  // The lines are the same; only their places changed, which the tree reads when asked.
  void Renew(const accessibility::Content& content) override {
    auto* renewed = new accessibility::Content(content);
    g_main_context_invoke_full(
        nullptr, G_PRIORITY_DEFAULT,
        [](gpointer data) {
          auto* fresh = static_cast<accessibility::Content*>(data);
          if (state != nullptr && fresh->lines.size() == state->content.lines.size()) state->content = *fresh;
          return gboolean(G_SOURCE_REMOVE);
        },
        renewed, [](gpointer data) { delete static_cast<accessibility::Content*>(data); });
  }

  void Publish(const accessibility::View& view) override {
    const std::lock_guard lock(lock_);
    const bool scheduled = pending_.has_value();
    pending_ = view;
    if (!scheduled) g_main_context_invoke(nullptr, &AtkTree::TakePending, this);
  }

 private:
  static gboolean TakePending(gpointer self) {
    auto* tree = static_cast<AtkTree*>(self);
    std::optional<accessibility::View> view;
    {
      const std::lock_guard lock(tree->lock_);
      view.swap(tree->pending_);
    }
    if (view && state != nullptr) Apply(*view);
    return G_SOURCE_REMOVE;
  }

  void Run(const accessibility::Content& content, accessibility::Host* host) {
    GMainContext* context = g_main_context_default();
    g_main_context_acquire(context);
    {
      const std::lock_guard lock(lock_);
      loop_ = g_main_loop_new(context, FALSE);
    }
    started_.notify_all();
    Build(content, host);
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
  std::optional<accessibility::View> pending_;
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
__attribute__((visibility("default"))) accessibility::Tree* credits_open_atk_tree(const accessibility::Content* content,
                                                                                  accessibility::Host* host) {
  return new AtkTree(*content, host);
}
}
