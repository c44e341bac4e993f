// A UI Automation client for the Windows tests, through the flat client API that Wine
// implements (UiaNodeFromHandle, UiaGetPropertyValue, UiaNavigate):
//   uia_reader screen-reader 0|1   sets the system's screen-reader flag, as a screen reader does
//   uia_reader read                prints the credits window's tree, one element a line:
//                                  "root NAME", "list NAME", "item OFFSCREEN NAME",
//                                  "text LIVE NAME"; status 1 where there is no window or no
//                                  tree yet
//   uia_reader watch               reads the tree every 200 ms, as one screen reader would,
//                                  each read printed whole and followed by "--", until the
//                                  end message is there (status 0)
// UTF-8 on standard output. A read that gets no answer within 20 s ends the reader with
// status 3 (Wine's cross-process calls, on a loaded machine), so that a test can ask again.
#include <ole2.h>
#include <uiautomationcore.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

DECLARE_HANDLE(Node);

struct Condition {
  int type;  // ConditionType_True = 0
};
struct CacheRequest {
  Condition* view;
  int scope;  // TreeScope_Element = 1
  PROPERTYID* properties;
  int property_count;
  PATTERNID* patterns;
  int pattern_count;
  int mode;  // AutomationElementMode_Full = 1
};

using NodeFromHandleCall = HRESULT(WINAPI*)(HWND, Node*);
using GetPropertyValueCall = HRESULT(WINAPI*)(Node, PROPERTYID, VARIANT*);
using NavigateCall = HRESULT(WINAPI*)(Node, NavigateDirection, Condition*, CacheRequest*, SAFEARRAY**, BSTR*);
using NodeFromVariantCall = HRESULT(WINAPI*)(VARIANT*, Node*);

NodeFromHandleCall NodeFromHandle;
GetPropertyValueCall GetPropertyValue;
NavigateCall Navigate;
NodeFromVariantCall NodeFromVariant;

constexpr PROPERTYID kName = 30005;
constexpr PROPERTYID kControlType = 30003;
constexpr PROPERTYID kIsOffscreen = 30022;
constexpr PROPERTYID kLiveSetting = 30135;

std::string Utf8(const wchar_t* wide) {
  if (wide == nullptr) return {};
  const int length = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
  std::string text(std::size_t(length > 0 ? length - 1 : 0), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide, -1, text.data(), length, nullptr, nullptr);
  return text;
}

VARIANT Property(Node node, PROPERTYID id) {
  VARIANT value;
  VariantInit(&value);
  if (FAILED(GetPropertyValue(node, id, &value))) value.vt = VT_EMPTY;
  return value;
}

std::string Name(Node node) {
  VARIANT value = Property(node, kName);
  std::string name = value.vt == VT_BSTR ? Utf8(value.bstrVal) : std::string();
  VariantClear(&value);
  return name;
}

int Integer(Node node, PROPERTYID id) {
  VARIANT value = Property(node, id);
  const int result = value.vt == VT_I4 ? int(value.lVal) : value.vt == VT_BOOL ? (value.boolVal ? 1 : 0) : -1;
  VariantClear(&value);
  return result;
}

Node Step(Node from, NavigateDirection direction) {
  Condition all{0};
  CacheRequest request{&all, 1, nullptr, 0, nullptr, 0, 1};
  SAFEARRAY* found = nullptr;
  BSTR structure = nullptr;
  if (FAILED(Navigate(from, direction, &all, &request, &found, &structure)) || found == nullptr) return nullptr;
  LONG index[2] = {0, 0};
  VARIANT element;
  VariantInit(&element);
  Node node = nullptr;
  if (SUCCEEDED(SafeArrayGetElement(found, index, &element))) NodeFromVariant(&element, &node);
  VariantClear(&element);
  SafeArrayDestroy(found);
  SysFreeString(structure);
  return node;
}

HWND credits_window = nullptr;

BOOL CALLBACK Look(HWND window, LPARAM) {
  wchar_t name[64];
  if (GetClassNameW(window, name, 64) > 0 && std::wstring(name) == L"CreditsWindow" && IsWindowVisible(window)) {
    credits_window = window;
    return FALSE;
  }
  return TRUE;
}

bool Load() {
  HMODULE core = LoadLibraryExW(L"uiautomationcore.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (core == nullptr) return 1;
  NodeFromHandle =
      reinterpret_cast<NodeFromHandleCall>(reinterpret_cast<void*>(GetProcAddress(core, "UiaNodeFromHandle")));
  GetPropertyValue =
      reinterpret_cast<GetPropertyValueCall>(reinterpret_cast<void*>(GetProcAddress(core, "UiaGetPropertyValue")));
  Navigate = reinterpret_cast<NavigateCall>(reinterpret_cast<void*>(GetProcAddress(core, "UiaNavigate")));
  NodeFromVariant =
      reinterpret_cast<NodeFromVariantCall>(reinterpret_cast<void*>(GetProcAddress(core, "UiaHUiaNodeFromVariant")));
  if (!NodeFromHandle || !GetPropertyValue || !Navigate || !NodeFromVariant) {
    std::fprintf(stderr, "uia_reader: the flat client API is missing\n");
    return false;
  }
  return true;
}

std::string Line(const char* format, int number, const std::string& text) {
  char head[32];
  std::snprintf(head, sizeof head, format, number);
  return head + text + "\n";
}

// The window's root, or none where there is no window yet.
Node Root() {
  credits_window = nullptr;
  EnumWindows(Look, 0);
  Node root = nullptr;
  if (credits_window == nullptr || FAILED(NodeFromHandle(credits_window, &root))) return nullptr;
  return root;
}

// The tree under `root`, as it is now.
std::string Read(Node root) {
  std::string tree = "root " + Name(root) + "\n";
  for (Node child = Step(root, NavigateDirection_FirstChild); child != nullptr;) {
    const int type = Integer(child, kControlType);
    if (type == 50008) {
      tree += "list " + Name(child) + "\n";
      for (Node item = Step(child, NavigateDirection_FirstChild); item != nullptr;) {
        tree += Line("item %d ", Integer(item, kIsOffscreen), Name(item));
        item = Step(item, NavigateDirection_NextSibling);
      }
    } else if (type == 50020) {
      tree += Line("text %d ", Integer(child, kLiveSetting), Name(child));
    } else {
      tree += Line("other %d ", type, Name(child));
    }
    child = Step(child, NavigateDirection_NextSibling);
  }
  return tree;
}

// The reads, on a thread of their own that the main one watches.
HANDLE answered = nullptr;  // set after each read
bool watching = false;

// The reader lets go of no node it has been given, and reads anew from the root it found
// first. Under Wine a program can stop answering for good once a client lets go of the last
// of its objects behind one interface: Wine's COM then takes that interface's registration
// down, waiting for the calls on it to end while it holds the lock on every registration.
// Seen here, it waited within such a call (its own end, a node let go as the call ended), or
// for a call that had just ended and did not wake it. Nodes held for the reader's life keep
// every registration up.
DWORD WINAPI Reads(void*) {
  CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  if (!Load()) return 1;
  Node root = nullptr;
  for (;;) {
    if (root == nullptr) root = Root();
    const std::string tree = root != nullptr ? Read(root) : std::string();
    SetEvent(answered);
    if (!watching) {
      std::fputs(tree.c_str(), stdout);
      std::fflush(stdout);
      return tree.empty() ? 1 : 0;
    }
    if (!tree.empty()) {
      std::fputs((tree + "--\n").c_str(), stdout);
      std::fflush(stdout);
      // The root is let go with the process.
      if (tree.find("\ntext 1 Finished With Scrolling\n") != std::string::npos) return 0;
    }
    Sleep(200);
  }
}

}  // namespace

int main(int argc, char** argv) {
  SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (argc == 3 && std::string(argv[1]) == "screen-reader") {
    const BOOL on = std::atoi(argv[2]) != 0;
    return SystemParametersInfoW(SPI_SETSCREENREADER, on, nullptr, SPIF_UPDATEINIFILE | SPIF_SENDCHANGE) ? 0 : 1;
  }
  if (argc == 2 && (std::string(argv[1]) == "read" || std::string(argv[1]) == "watch")) {
    watching = std::string(argv[1]) == "watch";
    answered = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    HANDLE reader = CreateThread(nullptr, 0, Reads, nullptr, 0, nullptr);
    if (reader == nullptr || answered == nullptr) return 1;
    const HANDLE waits[] = {reader, answered};
    for (;;) {
      const DWORD woke = WaitForMultipleObjects(2, waits, FALSE, 20000);
      if (woke == WAIT_OBJECT_0) break;
      if (woke != WAIT_OBJECT_0 + 1) {
        std::fprintf(stderr, "uia_reader: no answer within 20 s\n");
        std::fflush(stdout);
        TerminateProcess(GetCurrentProcess(), 3);
      }
    }
    DWORD status = 1;
    GetExitCodeThread(reader, &status);
    return int(status);
  }
  std::fprintf(stderr, "usage: %s screen-reader 0|1 | read | watch\n", argv[0]);
  return 2;
}
