#include "accessibility/atk/desktop_bridge.h"

#include <dbus/dbus.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>

#include "accessibility/tree_bridge.h"
#include "os/linux/session_bus.h"
#include "os/module.h"

namespace accessibility {

namespace {

// "1" turns it on, anything else set off; unset says nothing.
std::optional<bool> FromEnvironment(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  return std::strcmp(value, "1") == 0;
}

// The session bus's address, where there is one: never one that would be started for us
// (the window's platform names "disabled:" where none was named).
std::string SessionBus() {
  const char* named = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  if (named != nullptr && *named != '\0' && std::strncmp(named, "disabled:", 9) != 0) return named;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime == nullptr || *runtime == '\0') return {};
  const std::string socket = std::string(runtime) + "/bus";
  std::error_code missing;
  if (!std::filesystem::is_socket(socket, missing)) return {};
  return "unix:path=" + socket;
}

bool BusSaysEnabled() {
  const std::string address = SessionBus();
  // A bus that does not greet us in time (its daemon stopped) would hold libdbus's handshake,
  // and the window with it, for good: such a desktop has no screen reader listening either.
  constexpr auto kGreetingWait = std::chrono::milliseconds(1000);
  if (address.empty() || !os::SessionBusAnswers(address, kGreetingWait)) return false;
  DBusError error;
  dbus_error_init(&error);
  DBusConnection* bus = dbus_connection_open_private(address.c_str(), &error);
  bool enabled = false;
  if (bus != nullptr && dbus_bus_register(bus, &error)) {
    DBusMessage* call =
        dbus_message_new_method_call("org.a11y.Bus", "/org/a11y/bus", "org.freedesktop.DBus.Properties", "Get");
    const char* interface = "org.a11y.Status";
    const char* property = "IsEnabled";
    if (call != nullptr &&
        dbus_message_append_args(call, DBUS_TYPE_STRING, &interface, DBUS_TYPE_STRING, &property, DBUS_TYPE_INVALID)) {
      dbus_message_set_auto_start(call, FALSE);  // a bus that is not running says "off"
      constexpr int kWaitMs = 1000;
      if (DBusMessage* reply = dbus_connection_send_with_reply_and_block(bus, call, kWaitMs, &error)) {
        DBusMessageIter args, variant;
        if (dbus_message_iter_init(reply, &args) && dbus_message_iter_get_arg_type(&args) == DBUS_TYPE_VARIANT) {
          dbus_message_iter_recurse(&args, &variant);
          if (dbus_message_iter_get_arg_type(&variant) == DBUS_TYPE_BOOLEAN) {
            dbus_bool_t value = FALSE;
            dbus_message_iter_get_basic(&variant, &value);
            enabled = value != FALSE;
          }
        }
        dbus_message_unref(reply);
      }
    }
    if (call != nullptr) dbus_message_unref(call);
  }
  if (bus != nullptr) {
    dbus_connection_close(bus);
    dbus_connection_unref(bus);
  }
  dbus_error_free(&error);
  return enabled;
}

using OpenTree = Tree* (*)(const Snapshot*, Host*);

// Where the module cannot load, the window works as before: only a screen reader finds nothing.
std::unique_ptr<Tree> OpenAtkTree(const forms::Platform& platform, const Snapshot& first, Host& host) {
  std::filesystem::path module;
  try {
    module = platform.ProgramFolder() / "credits-atk.so";
  } catch (const std::exception& failure) {
    std::cerr << "credits: screen readers cannot read the window: " << failure.what() << std::endl;
    return nullptr;
  }
  // Never unloaded: GLib's types, once registered, stay for the process.
  os::Module library(module.string());
  auto open = library.Find<OpenTree>("credits_open_atk_tree");
  if (open == nullptr) {
    std::cerr << "credits: screen readers cannot read the window: " << library.Why() << std::endl;
    return nullptr;
  }
  return std::unique_ptr<Tree>(open(&first, &host));
}

}  // namespace

bool AssistiveTechnologyOn() {
  for (const char* name : {"GNOME_ACCESSIBILITY", "ACCESSIBILITY_ENABLED"}) {
    if (const std::optional<bool> set = FromEnvironment(name)) return *set;
  }
  return BusSaysEnabled();
}

std::unique_ptr<forms::AccessibilityBridge> MakeAccessibilityBridge() {
  return std::make_unique<TreeBridge>(
      "Credits", AssistiveTechnologyOn,
      [](const Snapshot& first, Host& host, forms::Platform& platform) { return OpenAtkTree(platform, first, host); });
}

}  // namespace accessibility
