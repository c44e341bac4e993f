// A UI Automation client for the Windows tests, through the flat client API that Wine
// implements (UiaNodeFromHandle, UiaGetPropertyValue, UiaNavigate):
//   uia_reader screen-reader 0|1   sets the system's screen-reader flag, as a screen reader does
//   uia_reader read                prints the credits window's tree, one element a line:
//                                  "root NAME", "list NAME", "item OFFSCREEN NAME", "text NAME"
// UTF-8 on standard output; status 1 where there is no window or no tree yet.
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
using NodeReleaseCall = BOOL(WINAPI*)(Node);
using GetPropertyValueCall = HRESULT(WINAPI*)(Node, PROPERTYID, VARIANT*);
using NavigateCall = HRESULT(WINAPI*)(Node, NavigateDirection, Condition*, CacheRequest*, SAFEARRAY**, BSTR*);
using NodeFromVariantCall = HRESULT(WINAPI*)(VARIANT*, Node*);

NodeFromHandleCall NodeFromHandle;
NodeReleaseCall NodeRelease;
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

int Read() {
  HMODULE core = LoadLibraryExW(L"uiautomationcore.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (core == nullptr) return 1;
  NodeFromHandle =
      reinterpret_cast<NodeFromHandleCall>(reinterpret_cast<void*>(GetProcAddress(core, "UiaNodeFromHandle")));
  NodeRelease = reinterpret_cast<NodeReleaseCall>(reinterpret_cast<void*>(GetProcAddress(core, "UiaNodeRelease")));
  GetPropertyValue =
      reinterpret_cast<GetPropertyValueCall>(reinterpret_cast<void*>(GetProcAddress(core, "UiaGetPropertyValue")));
  Navigate = reinterpret_cast<NavigateCall>(reinterpret_cast<void*>(GetProcAddress(core, "UiaNavigate")));
  NodeFromVariant =
      reinterpret_cast<NodeFromVariantCall>(reinterpret_cast<void*>(GetProcAddress(core, "UiaHUiaNodeFromVariant")));
  if (!NodeFromHandle || !NodeRelease || !GetPropertyValue || !Navigate || !NodeFromVariant) {
    std::fprintf(stderr, "uia_reader: the flat client API is missing\n");
    return 1;
  }
  EnumWindows(Look, 0);
  if (credits_window == nullptr) return 1;
  Node root = nullptr;
  if (FAILED(NodeFromHandle(credits_window, &root)) || root == nullptr) return 1;
  std::printf("root %s\n", Name(root).c_str());
  for (Node child = Step(root, NavigateDirection_FirstChild); child != nullptr;) {
    const int type = Integer(child, kControlType);
    if (type == 50008) {
      std::printf("list %s\n", Name(child).c_str());
      for (Node item = Step(child, NavigateDirection_FirstChild); item != nullptr;) {
        std::printf("item %d %s\n", Integer(item, kIsOffscreen), Name(item).c_str());
        Node next = Step(item, NavigateDirection_NextSibling);
        NodeRelease(item);
        item = next;
      }
    } else if (type == 50020) {
      std::printf("text %d %s\n", Integer(child, kLiveSetting), Name(child).c_str());
    } else {
      std::printf("other %d %s\n", type, Name(child).c_str());
    }
    Node next = Step(child, NavigateDirection_NextSibling);
    NodeRelease(child);
    child = next;
  }
  NodeRelease(root);
  std::fflush(stdout);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (argc == 3 && std::string(argv[1]) == "screen-reader") {
    const BOOL on = std::atoi(argv[2]) != 0;
    return SystemParametersInfoW(SPI_SETSCREENREADER, on, nullptr, SPIF_UPDATEINIFILE | SPIF_SENDCHANGE) ? 0 : 1;
  }
  if (argc == 2 && std::string(argv[1]) == "read") {
    // A read that hangs (Wine's cross-process calls, on a loaded machine) ends with status 3,
    // so that the test can ask again.
    HANDLE reader = CreateThread(
        nullptr, 0,
        [](void*) -> DWORD {
          CoInitializeEx(nullptr, COINIT_MULTITHREADED);
          return DWORD(Read());
        },
        nullptr, 0, nullptr);
    if (reader == nullptr) return 1;
    if (WaitForSingleObject(reader, 30000) != WAIT_OBJECT_0) {
      std::fprintf(stderr, "uia_reader: no answer within 30 s\n");
      std::fflush(stdout);
      TerminateProcess(GetCurrentProcess(), 3);
    }
    DWORD status = 1;
    GetExitCodeThread(reader, &status);
    return int(status);
  }
  std::fprintf(stderr, "usage: %s screen-reader 0|1 | read\n", argv[0]);
  return 2;
}
